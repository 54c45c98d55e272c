// SPDX-License-Identifier: BSD-2-Clause
#include "text_field.h"

#include <cstdio>

namespace {

// An edit sets its modified flag when the user changes its text, and clears it when
// the program sets the text.
bool ChangedByUser(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0) != 0;
}

} // namespace

void LoadTextField(HWND dialog, int id, SettingsKey key, const char* name, const char* fallback) {
    char text[TextFieldSize];
    std::snprintf(text, sizeof text, "%s", fallback);
    ReadStringSetting(key, name, text, sizeof text);
    SetDlgItemTextA(dialog, id, text);
}

void SaveTextField(HWND dialog, int id, SettingsKey key, SettingsKey stored, const char* name) {
    if (!ChangedByUser(dialog, id) && StoredTextTooLong(stored, name, TextFieldSize)) {
        return;
    }
    char text[TextFieldSize];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    WriteStringSetting(key, name, text);
}
