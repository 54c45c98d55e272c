// The model behind the native Win32 stand-in, for the unit tests: an in-memory
// registry, a directory of files with in-process libraries, dialogs built from
// templates (resources or in-memory), and a record of what the program showed or
// started. A modal dialog runs its WM_INITDIALOG and then hands itself to the next
// queued "user", a test function that acts on it as a person would.
#ifndef VARNIX_SETUP_HOST_HOST_H
#define VARNIX_SETUP_HOST_HOST_H

#include "win32.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Puts the whole model back to its starting state: empty registry, no files, no
// queued users, no records, no injected failures.
void Reset();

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
std::vector<std::string> ValueNames(const std::string& keyPath); // in order of first write
int OpenKeyCount(); // keys opened or created and not yet closed
void FailKeyCreation(bool fail); // RegCreateKeyExA fails while set

// ---- Files and libraries -------------------------------------------------------------

// An in-process stand-in for a DLL: its exports by name. onLoad/onUnload let a test
// observe LoadLibraryA and FreeLibrary.
struct Library {
    std::map<std::string, FARPROC> exports;
    std::function<void()> onLoad;
    std::function<void()> onUnload;
};

// Adds a file to the current directory, in enumeration order. A file with a library
// loads; one without fails to load (a file that is not a DLL).
void AddFile(const std::string& name, std::optional<Library> library = std::nullopt);
int LoadedLibraryCount(); // libraries loaded and not yet freed

// ---- Global memory -------------------------------------------------------------------

int LiveGlobalBlocks(); // GlobalAlloc blocks not yet freed
void FailGlobalAlloc(bool fail);

// ---- Dialogs -------------------------------------------------------------------------

using User = std::function<void(HWND dialog)>;

// Queues the user of the next modal dialog to open. When a dialog opens with no user
// queued, the test has gone wrong: the host fails the test and ends the dialog with -1.
void QueueUser(User user);
void FailNextDialogCreation(); // the next DialogBox* call returns -1 without creating

struct Control {
    int id;
    std::string className; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "tooltips_class32"
    DWORD style;
    int x, y, cx, cy; // dialog units, as in the template
    std::string text;
};

struct DialogInfo {
    std::string caption;
    DWORD style;
    int x, y, cx, cy;
    std::vector<Control> controls; // in template (tab) order
};

DialogInfo Describe(HWND dialog);
HWND Owner(HWND dialog);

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
    bool environmentInherited;   // no environment block given
    bool directoryInherited;     // no current directory given
};
std::vector<ProcessStart> StartedProcesses();
void FailProcessStart(bool fail);
int OpenHandleCount(); // process and thread handles not yet closed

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

} // namespace host

#endif
