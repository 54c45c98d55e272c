// SPDX-License-Identifier: BSD-2-Clause
// The model behind the native Win32 stand-in, for the unit tests: an in-memory
// registry, a directory of files with in-process libraries, dialogs built from
// templates (resources or in-memory), and a record of what the program showed or
// started. A modal dialog runs its WM_INITDIALOG and then hands itself to the next
// queued "user", a test function that acts on it as a person would.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Puts the whole model back to its starting state: empty registry, no files, no
// queued users, no records, no injected failures. Blocks, keys, libraries and
// windows the program left behind are discarded silently (no onUnload calls).
void Reset();

// A misuse that Windows would punish (a stale handle, a double free, a dialog left
// open by its user, typing into a static) is reported here. The default handler
// prints the text and aborts; the unit tests install one that fails the test.
using ProblemHandler = std::function<void(const std::string& problem)>;
void SetProblemHandler(ProblemHandler handler);

// ---- Registry (paths are below HKEY_CURRENT_USER, separated by backslashes) ----------

struct RegistryValue {
    DWORD type;
    std::vector<BYTE> data;
};

void SetValue(const std::string& keyPath, const std::string& name, DWORD type,
              std::vector<BYTE> data); // creates the key and those above it
void SetDword(const std::string& keyPath, const std::string& name, DWORD value);
void SetString(const std::string& keyPath, const std::string& name, const std::string& text,
               DWORD type = REG_SZ); // stores the text and its NUL
std::optional<RegistryValue> GetValue(const std::string& keyPath, const std::string& name);
std::optional<DWORD> GetDword(const std::string& keyPath, const std::string& name);
std::optional<std::string> GetString(const std::string& keyPath, const std::string& name);
bool KeyExists(const std::string& keyPath);
// Key paths and value names are compared ignoring letter case, as Windows does.
std::vector<std::string> ValueNames(const std::string& keyPath); // in order of first write
int OpenKeyCount();              // keys opened or created and not yet closed
void FailKeyCreation(bool fail); // RegCreateKeyExA fails (access denied) while set
// A key handle allows RegQueryValueExA only with KEY_QUERY_VALUE in its access and
// RegSetValueExA only with KEY_SET_VALUE; otherwise the call is denied.

// ---- Files and libraries -------------------------------------------------------------

// An in-process stand-in for a DLL: its exports by name. onLoad/onUnload let a test
// observe LoadLibraryA and FreeLibrary.
struct Library {
    std::map<std::string, FARPROC> exports;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
};

// Adds a file to the current directory, in enumeration order. A file with a library
// loads; one without fails to load (a file that is not a DLL). FindFirstFileA and
// FindNextFileA match "*" and "?" patterns ignoring letter case; LoadLibraryA finds a
// file by name ignoring letter case and, like Windows, loads a library once and
// counts further loads (onLoad runs on the first, onUnload when the count ends).
void AddFile(const std::string& name, std::optional<Library> library = std::nullopt);
int LoadedLibraryCount(); // libraries loaded and not yet freed
int OpenSearchCount();    // FindFirstFileA searches not yet closed

// ---- Global memory -------------------------------------------------------------------

// GlobalAlloc takes GMEM_FIXED with or without GMEM_ZEROINIT (the handle is the
// block's address). Without GMEM_ZEROINIT the block is filled with 0xCD, so a
// program that relies on a zero fill it did not ask for shows it.
int LiveGlobalBlocks(); // GlobalAlloc blocks not yet freed
void FailGlobalAlloc(bool fail);

// ---- Dialogs -------------------------------------------------------------------------

using User = std::function<void(HWND dialog)>;

// Queues the user of the next modal dialog to open. When a dialog opens with no user
// queued, the test has gone wrong: the host fails the test and ends the dialog with -1.
// A dialog runs: WM_INITDIALOG (wParam the first tab stop, lParam the parameter);
// then, unless the procedure already called EndDialog, the next queued user; then
// WM_DESTROY; the DialogBox* call returns the EndDialog value. A user that returns
// without the dialog having ended is a problem; the dialog then ends with -1.
// Nested modal dialogs take the users in the order in which they open.
void QueueUser(User user);
int PendingUsers();            // users queued and not yet taken by a dialog
void FailNextDialogCreation(); // the next DialogBox* call returns -1 without creating

struct Control {
    int id;
    // The predefined classes in capitals ("BUTTON", "EDIT", "STATIC", "LISTBOX",
    // "SCROLLBAR", "COMBOBOX") whether the template names them by atom or by name;
    // any other class name as written.
    std::string className;
    DWORD style;
    int x, y, cx, cy; // dialog units, as in the template
    std::string text; // the current text (a template's title until the program changes it)
    DWORD exStyle = 0;
};

struct DialogInfo {
    std::string caption;
    DWORD style;
    int x, y, cx, cy;
    std::vector<Control> controls; // in template (tab) order; the tooltip window is not one
    DWORD exStyle = 0;
    int pointSize = 0;            // with DS_SETFONT
    std::string font;             // with DS_SETFONT
    HINSTANCE instance = nullptr; // the instance the dialog was created with
};

DialogInfo Describe(HWND dialog);
HWND Owner(HWND dialog);
bool WindowExists(HWND window); // false once the window has been destroyed

// The template parser behind both DialogBox* calls, for tests of templates: the
// description of a DLGTEMPLATE (texts as 8-bit Latin-1). An extended template
// (DLGTEMPLATEEX), which the program never builds, is a problem.
DialogInfo DescribeTemplate(LPCDLGTEMPLATEA dialogTemplate);
// The program's own dialog resource (from setup.rc), or null when there is none.
LPCDLGTEMPLATEA ProgramDialogTemplate(int id);

// What a person does. Each goes through the same messages as under Windows: a click
// toggles an auto check box or selects an auto radio button in its group, then sends
// WM_COMMAND with BN_CLICKED; typing honours EM_LIMITTEXT and ES_NUMBER.
void Click(HWND dialog, int id);
void Type(HWND dialog, int id, const std::string& text); // replaces the field's text
void PressEnter(HWND dialog);  // the default push button's command, else IDOK
void PressEscape(HWND dialog); // IDCANCEL
void PickComboItem(HWND dialog, int id, int index);

std::string Text(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
std::vector<std::string> ComboItems(HWND dialog, int id);
int ComboSelection(HWND dialog, int id); // -1 for none
int TextLimit(HWND dialog, int id);      // 0 for none

// ---- What the program showed and started ---------------------------------------------

struct MessageBoxShown {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
std::vector<MessageBoxShown> MessageBoxes();

struct ProcessStart {
    std::string application; // empty for none
    std::string commandLine;
    DWORD flags;
    BOOL inheritHandles;
    DWORD startupInfoSize;
    bool environmentInherited;     // no environment block given
    bool directoryInherited;       // no current directory given
    bool attributesNone = false;   // no process nor thread attributes given
    bool startupInfoBlank = false; // every STARTUPINFOA field but cb is zero
    HANDLE process = nullptr;      // the handles given back, null when the start failed
    HANDLE thread = nullptr;
};
std::vector<ProcessStart> StartedProcesses(); // every attempt, failed ones included
void FailProcessStart(bool fail);
int OpenHandleCount();               // process and thread handles not yet closed
std::vector<HANDLE> ClosedHandles(); // in the order CloseHandle closed them
bool CommonControlsInitialised();    // InitCommonControls was called

// The tooltip tools registered with TTM_ADDTOOLA, in order.
struct Tooltip {
    HWND tooltipWindow;
    UINT infoSize;
    UINT flags;
    HWND owner;
    int controlId; // the id of the control whose window is the tool
    std::string text;
};
std::vector<Tooltip> Tooltips();
void FailWindowCreation(bool fail); // CreateWindowExA returns null while set

// Every window made with CreateWindowExA. Only "tooltips_class32" (letter case
// ignored) is known; another class fails to create and is recorded with a null window.
// A window goes away with its parent dialog.
struct CreatedWindow {
    HWND window;
    std::string className;
    std::string title; // empty for none
    DWORD exStyle, style;
    int x, y, width, height;
    HWND parent;
    HMENU menu;
    HINSTANCE instance;
    LPVOID param;
};
std::vector<CreatedWindow> CreatedWindows();

} // namespace host
