// SPDX-License-Identifier: BSD-2-Clause
// The main dialog's resolution combo box: the offered resolutions, and the stored
// width and height shown as a list entry or as the combo's own text and read back
// from either.
#pragma once

#include "settings.h"

// Adds every offered resolution to the combo box and selects the first.
void FillResolutionList(HWND combo);
void LoadResolution(HWND combo, SettingsKey key);
void SaveResolution(HWND combo, SettingsKey key);
