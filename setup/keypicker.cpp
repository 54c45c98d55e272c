// SPDX-License-Identifier: BSD-2-Clause
#include "keypicker.h"

#include "dlgtemplate.h"
#include "keynames.h"
#include "resource.h"
#include "template_block.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr SIZE_T KeyPickerTemplateBytes = 10240;

// The keyboard picture, row by row: -N makes the next key or gap N units wide, -1 is
// a gap, a positive element is a key with that key code, 0 ends a row and a second 0
// the table. A key's button has the id 1000 + its index here.
//
// Five rows of 22 units each. Escape, Pause and the function keys have names but no
// key here; both Shift, Ctrl and Alt keys, and the main and keypad "/" and ".", share
// their codes.
// clang-format off
const int KeyPickerLayout[] = {
    -2, -1, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', -2, 127,
    0xFE, 0xFC, 0xFA, -1, '/', '*', 0,
    -2, 9, 'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', -2, -1,
    0xFD, 0xFB, 0xF9, 0xED, 0xEE, 0xEF, 0,
    -2, 0xBA, 'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '#', -2, 13,
    -3, -1, 0xEA, 0xEB, 0xEC, 0,
    -2, 0xB6, '\\', 'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/', -3, 0xB6,
    -1, 0xAD, -1, 0xE7, 0xE8, 0xE9, 0,
    -2, 0x9D, -2, 0xB8, -8, ' ', -2, 0xB8, -2, 0x9D, 0xAC, 0xAF, 0xAE, -2, 0xE6, '.', 0,
    0,
};
// clang-format on

// A unit is one key's pitch; neighbouring keys keep a gap between them.
constexpr short KeyUnit = 18;
constexpr short KeyGap = 4;
constexpr short KeyHeight = 14;
constexpr short PictureMargin = 4;
// The header needs a width before the picture is laid out; the real one replaces it.
constexpr WORD ProvisionalPickerWidth = 1280;

struct PictureSize {
    short width;
    short height;
};

void AppendKey(TemplateBlock& block, int index, short x, short y, int units) {
    char name[KeyNameSize];
    KeyName(KeyPickerLayout[index], name);
    // Only the first key starts a group: the whole picture is one group for the arrow keys.
    const DWORD style = block.itemCount == 0 ? FirstPushButtonStyle : PushButtonStyle;
    AppendItem(block, {name, x, y, static_cast<short>(KeyUnit * units - KeyGap), KeyHeight, style,
                       static_cast<WORD>(IDC_PICKER_KEY_FIRST + index), ButtonClass});
}

// Lays out the rows of KeyPickerLayout; returns the widest row end and the final y.
PictureSize AppendKeyboard(TemplateBlock& block) {
    short x = PictureMargin;
    short y = PictureMargin;
    short widestRowEnd = 0;
    int units = 1;
    for (int i = 0; KeyPickerLayout[i] != 0;) {
        const int element = KeyPickerLayout[i];
        if (element < -1) {
            units = -element;
        } else {
            if (element > 0) {
                AppendKey(block, i, x, y, units);
            }
            x = static_cast<short>(x + KeyUnit * units);
            units = 1;
        }
        ++i;
        if (KeyPickerLayout[i] == 0) { // the row ends; a second 0 ends the table
            widestRowEnd = std::max(widestRowEnd, x);
            y = static_cast<short>(y + KeyUnit);
            ++i;
            x = PictureMargin;
        }
    }
    return {widestRowEnd, y};
}

HGLOBAL BuildKeyPickerTemplate() {
    return BuildTemplate(KeyPickerTemplateBytes, [](TemplateBlock& block) {
        BeginTemplate(block, "Select Key", ProvisionalPickerWidth);
        const PictureSize size = AppendKeyboard(block);
        SetDialogTemplateWidth(block.buffer, static_cast<WORD>(size.width));
        FinishTemplate(block, static_cast<WORD>(size.height));
    });
}

void OnKeyPickerCommand(HWND dialog, int id) {
    const int index = id - IDC_PICKER_KEY_FIRST;
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
    } else if (index > 0 && index < static_cast<int>(std::size(KeyPickerLayout))) {
        EndDialog(dialog, KeyPickerLayout[index]);
    }
}

// Ends the dialog with 0 for Escape, with the key code of the clicked key otherwise.
INT_PTR CALLBACK KeyPickerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        OnKeyPickerCommand(dialog, LOWORD(wParam));
        return FALSE;
    }
    return FALSE;
}

} // namespace

int RunKeyPicker(HWND owner) {
    return static_cast<int>(RunTemplateDialog(BuildKeyPickerTemplate(), owner, KeyPickerProc));
}
