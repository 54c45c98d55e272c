// SPDX-License-Identifier: BSD-2-Clause
#include "controls.h"

#include "bindings.h"
#include "check_box.h"
#include "dlgtemplate.h"
#include "keynames.h"
#include "keypicker.h"
#include "resource.h"
#include "template_block.h"

#include <algorithm>

namespace {

// ---- Controls dialog: layout -------------------------------------------------------

constexpr SIZE_T ControlsTemplateBytes = 2048;

// Left: one row per key action, its button and the name of its key.
constexpr short KeyRowTop = 4;
constexpr short KeyRowPitch = 18;
constexpr short KeyRowsEnd = KeyRowTop + KeyRowPitch * KeyActionCount;

// Right: a row of number fields per button action under the headings, then the switches.
constexpr short ButtonRowTop = 16;
constexpr short ButtonRowPitch = 16;
constexpr short MouseColumn = 160;
constexpr short JoystickColumn = 192;
constexpr short SwitchesEnd = 132;

constexpr short ClosingRowTop = std::max(KeyRowsEnd, SwitchesEnd);
constexpr WORD ControlsWidth = 224;
constexpr WORD ControlsHeight = ClosingRowTop + 18;

const TemplateItem ButtonHeadings[] = {
    {"&Buttons:", 128, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {"Mouse", MouseColumn, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {"Joystick", JoystickColumn, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {},
};

const TemplateItem SwitchesAndClose[] = {
    {"Use &Mouse", 128, 96, 120, 8, CheckBoxStyle, IDC_USE_MOUSE, ButtonClass},
    {"Use &Joystick", 128, 108, 120, 8, CheckBoxStyle, IDC_USE_JOYSTICK, ButtonClass},
    {"&Analogue Joystick", 128, 120, 120, 8, CheckBoxStyle, IDC_ANALOGUE_JOYSTICK, ButtonClass},
    {"&Close", 87, ClosingRowTop, 50, 14, DefaultButtonStyle, IDOK, ButtonClass},
    {},
};

// The switch each check box shows; "&Analogue Joystick" shows DigiJoy's negation.
struct SwitchBox {
    int id;
    Switch value;
    bool checkedWhenZero;
};

const SwitchBox SwitchBoxes[] = {
    {IDC_USE_MOUSE, UseMouse, false},
    {IDC_USE_JOYSTICK, UseJoystick, false},
    {IDC_ANALOGUE_JOYSTICK, DigitalJoystick, true},
};

// The highest button number each device takes; anything above closes as NoButton.
constexpr int MouseButtonLimit = 4;
constexpr int JoystickButtonLimit = 32;

WORD KeyButtonId(int k) {
    return static_cast<WORD>(IDC_KEY_BUTTON_FIRST + 2 * k);
}
WORD KeyNameId(int k) {
    return static_cast<WORD>(IDC_KEY_NAME_FIRST + 2 * k);
}
WORD MouseFieldId(int k) {
    return static_cast<WORD>(IDC_MOUSE_BUTTON_FIRST + k);
}
WORD JoystickFieldId(int k) {
    return static_cast<WORD>(IDC_JOYSTICK_BUTTON_FIRST + k);
}

// ---- Controls dialog: template -----------------------------------------------------

void AppendKeyRows(TemplateBlock& block) {
    for (int k = 0; k < KeyActionCount; ++k) {
        const short top = static_cast<short>(KeyRowTop + KeyRowPitch * k);
        AppendItem(block, {KeyActionTable[k].name, 4, top, 50, 14, PushButtonStyle, KeyButtonId(k),
                           ButtonClass});
        AppendItem(block, {nullptr, 58, static_cast<short>(top + 2), 66, 8, TextStyle, KeyNameId(k),
                           StaticClass});
    }
}

// A device that does not offer the action's button gets no field for it.
void AppendButtonField(TemplateBlock& block, int binding, short x, short y, WORD id) {
    if (binding != ButtonNotOffered) {
        AppendItem(block, {nullptr, x, y, 28, 12, NumberFieldStyle, id, EditClass});
    }
}

void AppendButtonRows(TemplateBlock& block) {
    for (int k = 0; k < ButtonActionCount; ++k) {
        const short top = static_cast<short>(ButtonRowTop + ButtonRowPitch * k);
        AppendItem(block, {ButtonActionTable[k].name, 128, static_cast<short>(top + 2), 28, 8,
                           TextStyle, IDC_CONTROLS_LABEL, StaticClass});
        AppendButtonField(block, MouseButtonBindings[k], MouseColumn, top, MouseFieldId(k));
        AppendButtonField(block, JoystickButtonBindings[k], JoystickColumn, top,
                          JoystickFieldId(k));
    }
}

HGLOBAL BuildControlsTemplate() {
    return BuildTemplate(ControlsTemplateBytes, [](TemplateBlock& block) {
        BeginTemplate(block, "Controls", ControlsWidth);
        AppendKeyRows(block);
        AppendItems(block, ButtonHeadings);
        AppendButtonRows(block);
        AppendItems(block, SwitchesAndClose);
        FinishTemplate(block, ControlsHeight);
    });
}

// ---- Controls dialog: showing and storing the bindings -----------------------------

// Shows the key name of key action k in its text beside the action's button.
void ShowKeyName(HWND dialog, int k) {
    char name[KeyNameSize];
    KeyName(KeyBindings[k], name);
    SetDlgItemTextA(dialog, KeyNameId(k), name);
}

void ShowButtonField(HWND dialog, int id, int binding) {
    if (binding == ButtonNotOffered) {
        return;
    }
    SetDlgItemInt(dialog, id, static_cast<UINT>(binding), TRUE);
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 2, 0);
}

void ShowBindings(HWND dialog) {
    for (int k = 0; k < KeyActionCount; ++k) {
        ShowKeyName(dialog, k);
    }
    for (const SwitchBox& box : SwitchBoxes) {
        ShowNumberInBox(dialog, box.id, Switches[box.value], box.checkedWhenZero);
    }
    for (int k = 0; k < ButtonActionCount; ++k) {
        ShowButtonField(dialog, MouseFieldId(k), MouseButtonBindings[k]);
        ShowButtonField(dialog, JoystickFieldId(k), JoystickButtonBindings[k]);
    }
}

// Out-of-range numbers are not refused: they become NoButton. Empty text reads as 0.
void StoreButtonField(HWND dialog, int id, int& binding, int limit) {
    if (binding == ButtonNotOffered) {
        return;
    }
    const int number = static_cast<int>(GetDlgItemInt(dialog, id, nullptr, TRUE));
    binding = number >= limit ? NoButton : number;
}

void StoreBindings(HWND dialog) {
    for (int k = 0; k < ButtonActionCount; ++k) {
        StoreButtonField(dialog, MouseFieldId(k), MouseButtonBindings[k], MouseButtonLimit);
        StoreButtonField(dialog, JoystickFieldId(k), JoystickButtonBindings[k],
                         JoystickButtonLimit);
    }
    for (const SwitchBox& box : SwitchBoxes) {
        Switches[box.value] = NumberInBox(dialog, box.id, box.checkedWhenZero);
    }
}

// ---- Controls dialog: messages -----------------------------------------------------

// The key action whose button has this id, or -1 for any other control.
int KeyActionOfButton(int id) {
    const int offset = id - IDC_KEY_BUTTON_FIRST;
    if (offset < 0 || offset >= 2 * KeyActionCount || offset % 2 != 0) {
        return -1;
    }
    return offset / 2;
}

// Every key in the picture has a positive code. 0 is Escape; -1 is a picker that
// could not be created, which must not become a binding.
void PickKey(HWND dialog, int k) {
    const int picked = RunKeyPicker(dialog);
    if (picked <= 0) {
        return;
    }
    KeyBindings[k] = picked;
    ShowKeyName(dialog, k);
}

// "&Close" and Escape both keep what the user entered: the dialog has no way to
// cancel its fields.
void CloseControlsDialog(HWND dialog) {
    StoreBindings(dialog);
    EndDialog(dialog, 1);
}

INT_PTR OnControlsCommand(HWND dialog, int id, int notification) {
    if (id == IDOK || id == IDCANCEL) {
        CloseControlsDialog(dialog);
        return FALSE;
    }
    const int k = KeyActionOfButton(id);
    if (k < 0 || notification != BN_CLICKED) {
        return FALSE;
    }
    PickKey(dialog, k);
    return TRUE;
}

INT_PTR CALLBACK ControlsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        ShowBindings(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnControlsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    }
    return FALSE;
}

} // namespace

void RunControlsDialog(HWND mainDialog) {
    RunTemplateDialog(BuildControlsTemplate(), mainDialog, ControlsDialogProc);
}
