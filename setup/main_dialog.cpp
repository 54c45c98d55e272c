// SPDX-License-Identifier: BSD-2-Clause
// The program's entry and the main dialog: its message handler, its initialisation,
// and the load and save of the main settings shown in it.
#include "main_dialog.h"

#include "ascii.h"
#include "bindings.h"
#include "check_box.h"
#include "controls.h"
#include "launch.h"
#include "netgame.h"
#include "program.h"
#include "renderer_options.h"
#include "renderers.h"
#include "resolution.h"
#include "resource.h"
#include "tooltips.h"

#include <cstdio>
#include <cstring>

namespace {

const char DllNameValue[] = "DllName";
constexpr int DllNameSize = 256;
const char DllExtension[] = ".dll";
constexpr std::size_t DllExtensionLength = sizeof DllExtension - 1;

// How a control of the main dialog shows its value.
enum SettingControl {
    CheckedWhenSet,  // a check box, checked when the value is non-zero
    CheckedWhenZero, // a check box that shows the value's negation
    UnsignedNumber,  // a number field
};

// The values shown in the main dialog's own controls, in the order they are written.
struct MainSetting {
    int controlId;
    const char* valueName;
    int defaultValue;
    SettingControl control;
};

const MainSetting MainSettings[] = {
    {IDC_FULLSCREEN, "InWindow", 0, CheckedWhenZero},
    {IDC_FIX_SPRITES, "FixSprites", 1, CheckedWhenSet},
    {IDC_HIGH_SOUND, "HighSound", 0, CheckedWhenSet},
    {IDC_HEAP_SIZE, "HeapSize", 8, UnsignedNumber},
    {0, nullptr, 0, CheckedWhenSet},
};

void ShowSetting(HWND dialog, const MainSetting& setting, int value) {
    if (setting.control == UnsignedNumber) {
        SetDlgItemInt(dialog, setting.controlId, static_cast<UINT>(value), FALSE);
    } else {
        ShowNumberInBox(dialog, setting.controlId, value, setting.control == CheckedWhenZero);
    }
}

int SettingShown(HWND dialog, const MainSetting& setting) {
    if (setting.control == UnsignedNumber) {
        return static_cast<int>(GetDlgItemInt(dialog, setting.controlId, nullptr, FALSE));
    }
    return NumberInBox(dialog, setting.controlId, setting.control == CheckedWhenZero);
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
            const RendererEntry* entry = ListedRenderer(combo, index);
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
    const RendererEntry* entry = SelectedRenderer(combo);
    if (!entry || !entry->name) {
        return;
    }
    char dllName[MAX_PATH + sizeof DllExtension];
    std::snprintf(dllName, sizeof dllName, "%s%s", entry->name, DllExtension);
    WriteStringSetting(key, DllNameValue, dllName);
}

void LoadMainSettings(HWND dialog) {
    SettingsKey key = OpenSettingsKey(MainKeyPath);
    for (const MainSetting* setting = MainSettings; setting->valueName; ++setting) {
        ShowSetting(dialog, *setting,
                    ReadDwordSetting(key, setting->valueName, setting->defaultValue));
    }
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
    for (const MainSetting* setting = MainSettings; setting->valueName; ++setting) {
        WriteDwordSetting(key, setting->valueName, SettingShown(dialog, *setting));
    }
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

// Only a dialog that ended with Save+Run (1) starts the game; one that could not
// be created (-1) ends the program like Exit.
int SetupMain(HINSTANCE instance) {
    ProgramInstance = instance;
    InitCommonControls();
    if (RunMainDialog() == 1) {
        StartGame();
    }
    return 0;
}
