// SPDX-License-Identifier: BSD-2-Clause
// Check boxes and radio buttons of an open dialog, read and set as on or off, and
// the boxes that show a stored number: checked when it is non-zero or, for a box
// that shows the number's negation, when it is zero.
#pragma once

#include "platform.h"

inline bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

inline void SetChecked(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

inline void ShowNumberInBox(HWND dialog, int id, int number, bool checkedWhenZero) {
    SetChecked(dialog, id, (number != 0) != checkedWhenZero);
}

// 1 or 0: the number the box shows.
inline int NumberInBox(HWND dialog, int id, bool checkedWhenZero) {
    return IsChecked(dialog, id) != checkedWhenZero ? 1 : 0;
}
