#include "controls.h"

#include "bindings.h"
#include "dlgtemplate.h"
#include "resource.h"
#include "setup.h"

#include <algorithm>

// ---- Template blocks of both dialogs -----------------------------------------------

TemplateBlock BeginTemplate(SIZE_T bytes, const char* caption, WORD width) {
    TemplateBlock block{};
    block.handle = AllocateTemplateBlock(bytes);
    block.buffer = static_cast<BYTE*>(GlobalLock(block.handle));
    block.end = block.buffer + bytes;
    block.position = BeginDialogTemplate(block.buffer, block.end, caption, width);
    return block;
}

// The contents of both dialogs are fixed in size and fit their blocks with room to
// spare, so the builder's null position for an item that does not fit never occurs.
void AppendItem(TemplateBlock& block, const TemplateItem& item) {
    block.position = AppendDialogItem(block.position, block.end, item.text, item.x, item.y, item.cx,
                                      item.cy, item.style, item.id, item.classAtom);
    ++block.itemCount;
}

HGLOBAL FinishTemplate(TemplateBlock& block, WORD height) {
    SetDialogTemplateSize(block.buffer, block.itemCount, height);
    GlobalUnlock(block.handle);
    return block.handle;
}

INT_PTR RunTemplateDialog(HGLOBAL block, HWND owner, DLGPROC proc) {
    const INT_PTR result = DialogBoxIndirectParamA(
        ProgramInstance, static_cast<LPCDLGTEMPLATEA>(block), owner, proc, 0);
    GlobalFree(block);
    return result;
}

// ---- Controls dialog: layout -------------------------------------------------------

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

static const TemplateItem ButtonHeadings[] = {
    {"&Buttons:", 128, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {"Mouse", MouseColumn, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {"Joystick", JoystickColumn, 4, 32, 8, TextStyle, IDC_CONTROLS_LABEL, StaticClass},
    {},
};

static const TemplateItem SwitchesAndClose[] = {
    {"Use &Mouse", 128, 96, 120, 8, CheckBoxStyle, IDC_USE_MOUSE, ButtonClass},
    {"Use &Joystick", 128, 108, 120, 8, CheckBoxStyle, IDC_USE_JOYSTICK, ButtonClass},
    {"&Analogue Joystick", 128, 120, 120, 8, CheckBoxStyle, IDC_ANALOGUE_JOYSTICK, ButtonClass},
    {"&Close", 87, ClosingRowTop, 50, 14, DefaultButtonStyle, IDOK, ButtonClass},
    {},
};

// The highest button number each device takes; anything above closes as NoButton.
constexpr int MouseButtonLimit = 4;
constexpr int JoystickButtonLimit = 32;

static WORD KeyButtonId(int k) {
    return static_cast<WORD>(IDC_KEY_BUTTON_FIRST + 2 * k);
}
static WORD KeyNameId(int k) {
    return static_cast<WORD>(IDC_KEY_NAME_FIRST + 2 * k);
}
static WORD MouseFieldId(int k) {
    return static_cast<WORD>(IDC_MOUSE_BUTTON_FIRST + k);
}
static WORD JoystickFieldId(int k) {
    return static_cast<WORD>(IDC_JOYSTICK_BUTTON_FIRST + k);
}

// ---- Controls dialog: template -----------------------------------------------------

static void AppendItems(TemplateBlock& block, const TemplateItem* items) {
    for (const TemplateItem* item = items; item->text; ++item)
        AppendItem(block, *item);
}

static void AppendKeyRows(TemplateBlock& block) {
    for (int k = 0; KeyBindingTable[k].action; ++k) {
        const short top = static_cast<short>(KeyRowTop + KeyRowPitch * k);
        AppendItem(block, {KeyBindingTable[k].action, 4, top, 50, 14, PushButtonStyle,
                           KeyButtonId(k), ButtonClass});
        AppendItem(block, {nullptr, 58, static_cast<short>(top + 2), 66, 8, TextStyle, KeyNameId(k),
                           StaticClass});
    }
}

// A device that does not offer the action's button gets no field for it.
static void AppendButtonField(TemplateBlock& block, int binding, short x, short y, WORD id) {
    if (binding != ButtonNotOffered)
        AppendItem(block, {nullptr, x, y, 28, 12, NumberFieldStyle, id, EditClass});
}

static void AppendButtonRows(TemplateBlock& block) {
    for (int k = 0; ButtonBindingTable[k].action; ++k) {
        const short top = static_cast<short>(ButtonRowTop + ButtonRowPitch * k);
        AppendItem(block, {ButtonBindingTable[k].action, 128, static_cast<short>(top + 2), 28, 8,
                           TextStyle, IDC_CONTROLS_LABEL, StaticClass});
        AppendButtonField(block, MouseButtonBindings[k], MouseColumn, top, MouseFieldId(k));
        AppendButtonField(block, JoystickButtonBindings[k], JoystickColumn, top,
                          JoystickFieldId(k));
    }
}

HGLOBAL BuildControlsTemplate() {
    TemplateBlock block = BeginTemplate(ControlsTemplateBytes, "Controls", ControlsWidth);
    AppendKeyRows(block);
    AppendItems(block, ButtonHeadings);
    AppendButtonRows(block);
    AppendItems(block, SwitchesAndClose);
    return FinishTemplate(block, ControlsHeight);
}

// ---- Controls dialog: filling and storing ------------------------------------------

void ShowKeyName(HWND window, int k) {
    char name[KeyNameSize];
    KeyName(KeyBindingTable[k].keyCode, name);
    SetDlgItemTextA(window, KeyNameId(k), name);
}

static void ShowButtonField(HWND window, int id, int binding) {
    if (binding == ButtonNotOffered)
        return;
    SetDlgItemInt(window, id, static_cast<UINT>(binding), TRUE);
    SendDlgItemMessageA(window, id, EM_LIMITTEXT, 2, 0);
}

static void CheckBox(HWND window, int id, bool checked) {
    CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void FillControlsDialog(HWND window) {
    for (int k = 0; KeyBindingTable[k].action; ++k)
        ShowKeyName(window, k);
    CheckBox(window, IDC_USE_JOYSTICK, UseJoystick != 0);
    CheckBox(window, IDC_USE_MOUSE, UseMouse != 0);
    CheckBox(window, IDC_ANALOGUE_JOYSTICK, DigitalJoystick == 0);
    for (int k = 0; ButtonBindingTable[k].action; ++k) {
        ShowButtonField(window, MouseFieldId(k), MouseButtonBindings[k]);
        ShowButtonField(window, JoystickFieldId(k), JoystickButtonBindings[k]);
    }
}

// Out-of-range numbers are not refused: they become NoButton. Empty text reads as 0.
static void StoreButtonField(HWND window, int id, int& binding, int limit) {
    if (binding == ButtonNotOffered)
        return;
    const int number = static_cast<int>(GetDlgItemInt(window, id, nullptr, TRUE));
    binding = number >= limit ? NoButton : number;
}

static int IsBoxChecked(HWND window, int id) {
    return IsDlgButtonChecked(window, id) == BST_CHECKED ? 1 : 0;
}

void StoreControlsDialog(HWND window) {
    for (int k = 0; ButtonBindingTable[k].action; ++k) {
        StoreButtonField(window, MouseFieldId(k), MouseButtonBindings[k], MouseButtonLimit);
        StoreButtonField(window, JoystickFieldId(k), JoystickButtonBindings[k],
                         JoystickButtonLimit);
    }
    UseMouse = IsBoxChecked(window, IDC_USE_MOUSE);
    UseJoystick = IsBoxChecked(window, IDC_USE_JOYSTICK);
    DigitalJoystick = 1 - IsBoxChecked(window, IDC_ANALOGUE_JOYSTICK);
}

// ---- Controls dialog: messages -----------------------------------------------------

// The key action whose button has this id, or -1 for any other control.
static int KeyActionOfButton(int id) {
    const int offset = id - IDC_KEY_BUTTON_FIRST;
    if (offset < 0 || offset >= 2 * KeyActionCount || offset % 2 != 0)
        return -1;
    return offset / 2;
}

// "&Close" and Escape both keep what the user entered: the dialog has no way to
// cancel its fields.
static void CloseControlsDialog(HWND window) {
    StoreControlsDialog(window);
    EndDialog(window, 1);
}

static INT_PTR OnControlsCommand(HWND window, int id, int notification) {
    if (id == IDOK || id == IDCANCEL) {
        CloseControlsDialog(window);
        return FALSE;
    }
    const int k = KeyActionOfButton(id);
    if (k < 0 || notification != BN_CLICKED)
        return FALSE;
    PickKey(window, k);
    return TRUE;
}

INT_PTR CALLBACK ControlsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillControlsDialog(window);
        return TRUE;
    case WM_COMMAND:
        return OnControlsCommand(window, LOWORD(wParam), HIWORD(wParam));
    }
    return FALSE;
}

void RunControlsDialog(HWND mainDialog) {
    RunTemplateDialog(BuildControlsTemplate(), mainDialog, ControlsDialogProc);
}
