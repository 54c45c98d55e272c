// The main dialog: its message handler, its initialisation, and the load and save of
// the main settings shown in it.
#include "main_dialog.h"

#include <cstdio>
#include <cstring>

#include "bindings.h"
#include "controls.h"
#include "launch.h"
#include "netgame.h"
#include "renderer_options.h"
#include "renderers.h"
#include "resolution.h"
#include "resource.h"
#include "tooltips.h"

namespace {

const char HeapSizeValue[] = "HeapSize";
constexpr int DefaultHeapSize = 8;
const char DllNameValue[] = "DllName";
constexpr int DllNameSize = 256;
const char DllExtension[] = ".dll";
constexpr std::size_t DllExtensionLength = sizeof DllExtension - 1;

// The check boxes of the main dialog and their values. A box is checked when its
// value is non-zero, or when it is zero for a box that shows the value's negation.
struct CheckSetting {
    int controlId;
    const char* valueName;
    int defaultValue;
    bool checkedWhenZero;
};

const CheckSetting MainCheckSettings[] = {
    {IDC_FULLSCREEN, "InWindow", 0, true},
    {IDC_FIX_SPRITES, "FixSprites", 1, false},
    {IDC_HIGH_SOUND, "HighSound", 0, false},
    {0, nullptr, 0, false},
};

bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// The renderer entry of a DLL list item, or null.
const RendererEntry* EntryOf(HWND combo, LRESULT index) {
    return reinterpret_cast<const RendererEntry*>(
        SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

bool SameIgnoringAsciiCase(const char* a, const char* b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && lower(*a) == lower(*b); ++a, ++b) {
    }
    return lower(*a) == lower(*b);
}

// The stored file name less its last four characters (the ".dll" the save adds)
// chooses the first entry of that name, letter case ignored; anything else entry 0.
void LoadRendererChoice(HWND combo, SettingsKey key) {
    char dllName[DllNameSize] = "";
    ReadStringSetting(key, DllNameValue, dllName, sizeof dllName);
    std::size_t length = std::strlen(dllName);
    LRESULT chosen = 0;
    if (length > DllExtensionLength) {
        dllName[length - DllExtensionLength] = '\0';
        LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index) {
            const RendererEntry* entry = EntryOf(combo, index);
            if (entry && entry->name && SameIgnoringAsciiCase(entry->name, dllName)) {
                chosen = index;
                break;
            }
        }
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// With no entry selected (the list is empty when no plug-in was found) there is no
// name to save, and the stored "DllName" stays as it was.
void SaveRendererChoice(HWND combo, SettingsKey key) {
    LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    const RendererEntry* entry = selected == CB_ERR ? nullptr : EntryOf(combo, selected);
    if (!entry || !entry->name) {
        return;
    }
    char dllName[MAX_PATH + sizeof DllExtension];
    std::snprintf(dllName, sizeof dllName, "%s%s", entry->name, DllExtension);
    WriteStringSetting(key, DllNameValue, dllName);
}

void LoadMainSettings(HWND dialog) {
    SettingsKey key = OpenSettingsKey(MainKeyPath);
    for (const CheckSetting* box = MainCheckSettings; box->valueName; ++box) {
        bool valueSet = ReadDwordSetting(key, box->valueName, box->defaultValue) != 0;
        CheckDlgButton(dialog, box->controlId,
                       valueSet != box->checkedWhenZero ? BST_CHECKED : BST_UNCHECKED);
    }
    SetDlgItemInt(dialog, IDC_HEAP_SIZE,
                  static_cast<UINT>(ReadDwordSetting(key, HeapSizeValue, DefaultHeapSize)), FALSE);
    LoadBindings(key);
    LoadResolution(GetDlgItem(dialog, IDC_RESOLUTION), key);
    LoadRendererChoice(GetDlgItem(dialog, IDC_DLL), key);
    CloseSettingsKey(key);
}

void SaveMainSettings(HWND dialog) {
    SettingsKey key = CreateSettingsKey(MainKeyPath, KEY_WRITE);
    if (!key) {
        return;
    }
    SaveResolution(GetDlgItem(dialog, IDC_RESOLUTION), key);
    for (const CheckSetting* box = MainCheckSettings; box->valueName; ++box) {
        WriteDwordSetting(key, box->valueName,
                          IsChecked(dialog, box->controlId) != box->checkedWhenZero);
    }
    WriteDwordSetting(key, HeapSizeValue,
                      static_cast<int>(GetDlgItemInt(dialog, IDC_HEAP_SIZE, nullptr, FALSE)));
    SaveRendererChoice(GetDlgItem(dialog, IDC_DLL), key);
    SaveBindings(key);
    CloseSettingsKey(key);
}

void SaveAndRun(HWND dialog) {
    SaveMainSettings(dialog);
    BuildLaunchCommandLine(dialog);
    EndDialog(dialog, 1);
}

void SaveAndExit(HWND dialog) {
    SaveMainSettings(dialog);
    EndDialog(dialog, 0);
}

void Exit(HWND dialog) {
    EndDialog(dialog, 0);
}

struct MainCommand {
    int id;
    void (*handler)(HWND dialog);
};

const MainCommand MainCommands[] = {
    {IDOK, SaveAndRun},
    {IDC_SAVE_EXIT, SaveAndExit},
    {IDCANCEL, Exit},
    {IDC_ADVANCED, RunRendererOptionsDialog},
    {IDC_NETGAME, RunNetgameDialog},
    {IDC_CONTROLS, RunControlsDialog},
    {0, nullptr},
};

// The notification code in the high word is not looked at.
BOOL OnMainCommand(HWND dialog, WORD id) {
    for (const MainCommand* command = MainCommands; command->handler; ++command) {
        if (command->id == id) {
            command->handler(dialog);
            return TRUE;
        }
    }
    return FALSE;
}

void InitMainDialog(HWND dialog) {
    FillResolutionList(GetDlgItem(dialog, IDC_RESOLUTION));
    FindRenderers(GetDlgItem(dialog, IDC_DLL));
    LoadMainSettings(dialog);
    CreateTooltips(dialog);
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitMainDialog(dialog);
        return TRUE;
    case WM_DESTROY:
        ReleaseAllRenderers(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnMainCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}

} // namespace

INT_PTR RunMainDialog() {
    return DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
}
