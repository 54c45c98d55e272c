// SPDX-License-Identifier: BSD-2-Clause
// The Controls dialog: a button and the key's name per key action, a mouse and a
// joystick field per button action, and the three switches. Built in memory at each
// opening from the bindings of that moment; it edits the bindings model in memory.
#pragma once

#include "platform.h"

// Runs the dialog, owned by the main dialog.
void RunControlsDialog(HWND mainDialog);
