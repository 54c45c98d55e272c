// SPDX-License-Identifier: BSD-2-Clause
// Internal to the model: the state behind windows.h, commctrl.h and host.h, shared
// by its sources.
#pragma once

#include "ascii.h"
#include "host.h"

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct HostKey {
    std::string path; // below HKEY_CURRENT_USER, in lower case
    REGSAM access;
};

struct HostModule {
    const host::Library* library;
    int loads; // LoadLibraryA calls not yet matched by FreeLibrary
};

struct HostObject {
    enum Kind { Search, Process, Thread } kind;
    std::string pattern; // a search: its pattern and the next file index
    std::size_t next = 0;
};

struct ComboItem {
    std::string text;
    LRESULT data;
};

struct HostWindow {
    enum Kind { Dialog, Control, Popup } kind;
    HostWindow* parent = nullptr; // a control's dialog, a dialog's owner, a popup's parent
    int id = 0;
    std::string className;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string text;
    // a dialog
    host::DialogInfo info; // the parsed template
    DLGPROC proc = nullptr;
    std::vector<std::unique_ptr<HostWindow>> children;
    bool ended = false;
    INT_PTR result = 0;
    LONG_PTR user = 0; // the DWLP_USER slot
    // a button
    UINT check = BST_UNCHECKED;
    // an edit
    int limit = 0;         // 0: none
    bool modified = false; // typed into since the program last set the text
    // a combo box
    std::vector<ComboItem> items;
    int selection = -1;
};

namespace hostmodel {

struct RegistryKey {
    std::string path;                                                // as first written
    std::vector<std::pair<std::string, host::RegistryValue>> values; // in order of first write
};

struct File {
    std::string name;
    std::optional<host::Library> library;
};

struct State {
    std::map<std::string, RegistryKey> keys; // by lower-case path
    std::map<HostKey*, std::unique_ptr<HostKey>> openKeys;
    bool failKeyCreation = false;

    std::deque<File> files; // a deque: loaded modules point at their libraries
    std::map<const host::Library*, std::unique_ptr<HostModule>> modules;
    std::map<HostObject*, std::unique_ptr<HostObject>> objects;
    std::vector<HANDLE> closedHandles;

    std::map<void*, SIZE_T> globalBlocks;
    bool failGlobalAlloc = false;

    std::deque<host::User> users;
    bool failNextDialog = false;
    std::set<HostWindow*> liveWindows;
    std::vector<std::unique_ptr<HostWindow>> popups; // windows made by CreateWindowExA
    bool failWindowCreation = false;

    std::vector<host::MessageBoxShown> messageBoxes;
    std::vector<host::ProcessStart> processes;
    bool failProcessStart = false;
    bool commonControls = false;
    std::vector<host::Tooltip> tooltips;
    std::vector<host::CreatedWindow> createdWindows;
};

State& Model();
void Problem(const std::string& text);

// Global memory and objects outlive a Reset only long enough to be released.
void ReleaseGlobalBlocks();

// Letter case folded the ASCII way (AsciiLower), as every name comparison of the
// host needs.
std::string Lower(std::string text);
bool SameIgnoringCase(const std::string& a, const std::string& b);

// The template parser (templates.cpp).
host::DialogInfo ParseTemplate(const BYTE* bytes);

// Windows (user32.cpp).
HostWindow* LiveWindow(HWND window); // null (and a problem) for a handle that is not live
HostWindow* FindControl(HostWindow* dialog, int id);
void DestroyWindowTree(HostWindow* window);
LRESULT Notify(HostWindow* control, WORD code); // WM_COMMAND to the control's dialog
bool ClickButton(HostWindow* control);          // false when the control is not a button
std::string ClassOf(const HostWindow* window);  // className in capitals for the predefined

} // namespace hostmodel
