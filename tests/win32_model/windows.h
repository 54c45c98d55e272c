// SPDX-License-Identifier: BSD-2-Clause
// Our model of the part of Win32 that the setup program uses, in place of the
// platform's <windows.h> on the native test build's include path. Written from what
// the program needs of each call; every name has the meaning the program relies on
// under Windows. The behaviour lives in the model's sources; tests reach the model
// behind it through host.h. The common controls the program uses are in commctrl.h.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types --------------------------------------------------------------

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// A fixed 32-bit type, because unsigned long has 64 bits on many native hosts, and template and
// registry data need exactly four bytes.
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
// WPARAM, LPARAM and the result types are as wide as a pointer, since messages carry addresses in
// them: CB_ADDSTRING passes its text and TTM_ADDTOOLA its TOOLINFOA through lParam.
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::size_t SIZE_T;
typedef std::uint16_t WCHAR; // UTF-16 code unit, as in dialog templates
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef const char* LPCCH;
typedef WCHAR* LPWSTR;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;
typedef DWORD REGSAM;

#define TRUE 1
#define FALSE 0
#define WINAPI
#define CALLBACK
#define MAX_PATH 260

// Declared but not defined here, so code that sees only this header can pass handles around but
// not look inside them. Separate types also let the compiler reject an HKEY where an HWND is due.
struct HostWindow;
struct HostKey;
struct HostModule;
struct HostObject;
typedef HostWindow* HWND;
typedef HostKey* HKEY;
typedef HostKey** PHKEY;
typedef HostModule* HMODULE;
typedef HostModule* HINSTANCE;
typedef HostObject* HANDLE;
typedef void* HGLOBAL;
typedef void* HMENU;

// CALLBACK and WINAPI expand to nothing, so these are ordinary function pointers of the host's own
// calling convention.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(WINAPI* FARPROC)();

#define LOWORD(l) ((WORD)((ULONG_PTR)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((ULONG_PTR)(l) >> 16) & 0xFFFF))
// Each half is cut to 16 bits before they are joined, so a negative low part cannot spill into the
// high one. MAKEWPARAM(2, 5) is 0x00050002, from which LOWORD gives back 2 and HIWORD 5.
#define MAKEWPARAM(low, high) ((WPARAM)(((DWORD)(WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))
// Hides a number in a pointer. The result must never be read as a text; test it with
// IS_INTRESOURCE first.
#define MAKEINTRESOURCEA(i) ((LPCSTR)(ULONG_PTR)(WORD)(i))
// True when nothing is set above the low 16 bits, as for MAKEINTRESOURCEA(101). Null passes as
// well.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

// ---- Messages and constants the program uses -----------------------------------

#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111

// As the code is 0, the wParam of a click equals the bare control id. BN_CLICKED and CBN_SELCHANGE
// are told apart from other classes' codes only by the control that sends them.
#define BN_CLICKED 0
#define EN_CHANGE 0x0300
#define CBN_SELCHANGE 1
#define CBN_EDITCHANGE 5
#define IDOK 1
#define IDCANCEL 2
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Doubles as "nothing selected" in the answer to CB_GETCURSEL.
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_SETCURSEL 0x014E
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define EM_GETMODIFY 0x00B8
#define EM_LIMITTEXT 0x00C5

#define MB_OK 0x00000000

// Window, dialog and control styles
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
// Contains the WS_BORDER bit, so a window has a caption only if both bits of this mask are set.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
// Marks the first control of a group; ClickButton uses it to find which radio buttons exclude each
// other.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_MODALFRAME 0x80L
// Decides the layout of a template: the point size and font name are present only with this bit,
// and a reader that ignores it takes them for items. The low style bits depend on the kind of
// window, so the same 0x40 is CBS_AUTOHSCROLL on a combo box.
#define DS_SETFONT 0x40L
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_AUTOCHECKBOX 0x3L
#define BS_AUTORADIOBUTTON 0x9L
// The button type is a number within these bits; mask first, then compare.
#define BS_TYPEMASK 0xFL
#define ES_LEFT 0x0L
#define ES_AUTOHSCROLL 0x80L
#define ES_NUMBER 0x2000L
#define SS_LEFT 0x0L
#define CBS_DROPDOWN 0x2L
// Includes the bit of CBS_DROPDOWN (3 against 2), so testing for that bit alone matches both
// kinds.
#define CBS_DROPDOWNLIST 0x3L
#define CBS_AUTOHSCROLL 0x40L

#define DWLP_USER 16 // the per-dialog pointer-sized slot (8 on 32-bit Windows)

#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define CP_ACP 0

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_MORE_DATA 234L

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
// Includes KEY_SET_VALUE (0x20006 & 0x2 is 0x2) but not KEY_QUERY_VALUE, so reading a value back
// needs that right added.
#define KEY_WRITE 0x20006
// A fixed number in the form of a handle, not the address of a HostKey, so it must be recognised
// by comparison before any key is dereferenced.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))

#define CREATE_DEFAULT_ERROR_MODE 0x04000000
#define DETACHED_PROCESS 0x00000008

// Not null, so a plain test for a null handle does not catch it; compare against this value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// The smallest int, a value no real position or size would take.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// ---- Records ----------------------------------------------------------------------

struct RECT {
    LONG left, top, right, bottom;
};

// Never defined here, so the program can name a pointer to it, such as null, but cannot create
// one.
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Only the size field matters to the program; the rest is zero.
struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved, lpDesktop, lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    WORD wShowWindow, cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
    HANDLE hProcess, hThread;
    DWORD dwProcessId, dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// Holds only two of the platform's fields, so its size and offsets differ from the real record.
// The name's MAX_PATH chars include the NUL.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

struct DLGTEMPLATE; // only ever handled by address: the bytes are the template
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

// ---- USER32 ------------------------------------------------------------------------

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT state);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextA(HWND window, LPSTR text, int size);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);

// ---- ADVAPI32 -----------------------------------------------------------------------

LONG RegOpenKeyExA(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY parent, LPCSTR path, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                     LPDWORD disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// The size is in bytes and, for text types, takes in the closing NUL.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegCloseKey(HKEY key);

// ---- KERNEL32 -----------------------------------------------------------------------

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startup,
                    LPPROCESS_INFORMATION information);
BOOL CloseHandle(HANDLE handle);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA found);
BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA found);
// Search and process handles share the type HANDLE, so the compiler cannot notice a search passed
// to CloseHandle instead of this call.
BOOL FindClose(HANDLE search);
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
// The room in the output is counted in WCHAR units, not bytes: a buffer of 64 bytes has 32.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR wide,
                        int wideUnits);
