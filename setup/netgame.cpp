// SPDX-License-Identifier: BSD-2-Clause
#include "netgame.h"

#include "check_box.h"
#include "program.h"
#include "resource.h"
#include "settings.h"
#include "text_field.h"

#include <cstdio>

namespace {

// A number field and its value. Player and Players take one typed digit; the program
// itself may still show more (a stored 12 shows as 12).
struct NumberField {
    int id;
    const char* name;
    int defaultValue;
    int typingLimit; // 0: no limit
};

// In the order the values are written; ended by a row without a name.
const NumberField NumberFields[] = {
    {IDC_NUM_PLAYERS, "NumPlayers", 2, 1},
    {IDC_PLAYER, "Player", 1, 1},
    {IDC_PORT, "Port", 1638, 0},
    {0, nullptr, 0, 0},
};

// The drone, the view and the game mode, one bit each.
const char FlagsValue[] = "Flags";

// A box or radio button and its bit in "Flags".
struct FlagButton {
    int id;
    DWORD flag;
};

constexpr DWORD DroneFlag = 0x01;

// The view boxes in the order saving tests them: only the first checked one is kept,
// so a stored word with several views settles on one. Ended by id 0.
const FlagButton ViewBoxes[] = {
    {IDC_VIEW_BACK, 0x08},
    {IDC_VIEW_LEFT, 0x02},
    {IDC_VIEW_RIGHT, 0x04},
    {0, 0},
};

// The game modes, Deathmatch 2 winning over Deathmatch; Co-operative, without a bit,
// is what is left. Ended by id 0.
const FlagButton GameModes[] = {
    {IDC_DEATHMATCH2, 0x20},
    {IDC_DEATHMATCH, 0x10},
    {IDC_COOPERATIVE, 0},
    {0, 0},
};

constexpr int NodeCount = 7;
constexpr int NodeNameSize = 8; // "Node6" and its NUL

void FormatNodeName(char (&name)[NodeNameSize], int node) {
    std::snprintf(name, sizeof name, "Node%d", node);
}

void LoadNumberFields(HWND dialog, SettingsKey key) {
    for (const NumberField* field = NumberFields; field->name; ++field) {
        if (field->typingLimit) {
            SendDlgItemMessageA(dialog, field->id, EM_LIMITTEXT, field->typingLimit, 0);
        }
        int value = ReadDwordSetting(key, field->name, field->defaultValue);
        SetDlgItemInt(dialog, field->id, static_cast<UINT>(value), FALSE);
    }
}

void SaveNumberFields(HWND dialog, SettingsKey key) {
    for (const NumberField* field = NumberFields; field->name; ++field) {
        UINT value = GetDlgItemInt(dialog, field->id, nullptr, FALSE);
        WriteDwordSetting(key, field->name, static_cast<int>(value));
    }
}

void LoadNodes(HWND dialog, SettingsKey key) {
    for (int node = 0; node < NodeCount; ++node) {
        char name[NodeNameSize];
        FormatNodeName(name, node);
        LoadTextField(dialog, IDC_NODE_FIRST + node, key, name, "");
    }
}

void SaveNodes(HWND dialog, SettingsKey key, SettingsKey stored) {
    for (int node = 0; node < NodeCount; ++node) {
        char name[NodeNameSize];
        FormatNodeName(name, node);
        SaveTextField(dialog, IDC_NODE_FIRST + node, key, stored, name);
    }
}

// Each box as stored, without the interlock: views without Drone stay as they are.
void LoadViewBoxes(HWND dialog, DWORD flags) {
    if (flags & DroneFlag) {
        CheckDlgButton(dialog, IDC_DRONE, BST_CHECKED);
    }
    for (const FlagButton* box = ViewBoxes; box->id; ++box) {
        if (flags & box->flag) {
            CheckDlgButton(dialog, box->id, BST_CHECKED);
        }
    }
}

void LoadGameMode(HWND dialog, DWORD flags) {
    const FlagButton* mode = GameModes;
    while (mode->flag && !(flags & mode->flag)) {
        ++mode;
    }
    CheckDlgButton(dialog, mode->id, BST_CHECKED);
}

// The first checked entry's bit, or 0 when none is checked.
DWORD FirstCheckedFlag(HWND dialog, const FlagButton* buttons) {
    for (const FlagButton* button = buttons; button->id; ++button) {
        if (IsChecked(dialog, button->id)) {
            return button->flag;
        }
    }
    return 0;
}

DWORD ReadFlags(HWND dialog) {
    DWORD flags = IsChecked(dialog, IDC_DRONE) ? DroneFlag : 0;
    return flags | FirstCheckedFlag(dialog, ViewBoxes) | FirstCheckedFlag(dialog, GameModes);
}

// Unchecks every view box but the one with the given id (0 for all of them).
void UncheckViewsExcept(HWND dialog, int keptId) {
    for (const FlagButton* box = ViewBoxes; box->id; ++box) {
        if (box->id != keptId) {
            CheckDlgButton(dialog, box->id, BST_UNCHECKED);
        }
    }
}

// Shows the stored settings, or their defaults, in the open dialog.
void LoadNetgameSettings(HWND dialog) {
    SettingsKey key = OpenSettingsKey(NetgameKeyPath);
    LoadNumberFields(dialog, key);
    LoadNodes(dialog, key);
    DWORD flags = static_cast<DWORD>(ReadDwordSetting(key, FlagsValue, 0));
    LoadViewBoxes(dialog, flags);
    LoadGameMode(dialog, flags);
    CloseSettingsKey(key);
}

// Writes every value of the dialog to the Netgame key; does nothing when the key
// cannot be created.
void SaveNetgameSettings(HWND dialog) {
    SettingsKey key = CreateSettingsKey(NetgameKeyPath, KEY_SET_VALUE);
    if (!key) {
        return;
    }
    SettingsKey stored = OpenSettingsKey(NetgameKeyPath);
    SaveNumberFields(dialog, key);
    SaveNodes(dialog, key, stored);
    WriteDwordSetting(key, FlagsValue, static_cast<int>(ReadFlags(dialog)));
    CloseSettingsKey(stored);
    CloseSettingsKey(key);
}

// The view interlock. Each is called after the clicked box has toggled itself.
void OnDroneClicked(HWND dialog) {
    if (!IsChecked(dialog, IDC_DRONE)) {
        UncheckViewsExcept(dialog, 0);
    }
}

void OnViewClicked(HWND dialog, int id) {
    if (!IsChecked(dialog, id)) {
        return;
    }
    CheckDlgButton(dialog, IDC_DRONE, BST_CHECKED);
    UncheckViewsExcept(dialog, id);
}

INT_PTR OnNetgameCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
        SaveNetgameSettings(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case IDC_DRONE:
        OnDroneClicked(dialog);
        return TRUE;
    case IDC_VIEW_BACK:
    case IDC_VIEW_LEFT:
    case IDC_VIEW_RIGHT:
        OnViewClicked(dialog, id);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK NetgameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        LoadNetgameSettings(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnNetgameCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}

} // namespace

void RunNetgameDialog(HWND mainDialog) {
    if (!IsChecked(mainDialog, IDC_NETGAME)) {
        return;
    }
    DialogBoxParamA(ProgramInstance, MAKEINTRESOURCEA(IDD_NETGAME), mainDialog, NetgameDialogProc,
                    0);
}
