// SPDX-License-Identifier: BSD-2-Clause
// The key picker ("Select Key"): a picture of the keyboard, one button per key,
// built in memory at each opening.
#pragma once

#include "platform.h"

// Runs the picker, owned by owner. Returns the key code of the clicked key, or 0 or
// less when no key was picked (Escape, or a picker that could not be created).
int RunKeyPicker(HWND owner);
