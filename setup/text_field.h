// SPDX-License-Identifier: BSD-2-Clause
// Edit fields that show a stored text. A field shows at most 255 characters; a longer
// stored text cannot be shown, and saving must not replace it with what the field
// shows instead unless the user has changed the field.
#pragma once

#include "settings.h"

// The room for a field's text, its NUL included.
constexpr DWORD TextFieldSize = 256;

// Shows the text stored under name in field id, or fallback (cut to the field's room)
// when none is stored or it does not fit.
void LoadTextField(HWND dialog, int id, SettingsKey key, const char* name, const char* fallback);

// Writes the field's text under name in key, except when the text stored there (read
// through stored, a key open for reading or null) is longer than the field could show
// and the user has not changed the field: that text is then left as it is.
void SaveTextField(HWND dialog, int id, SettingsKey key, SettingsKey stored, const char* name);
