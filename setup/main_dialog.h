// SPDX-License-Identifier: BSD-2-Clause
// The program's entry and its main dialog (resource 1001): resolution, display,
// sound, heap size, the rendering plug-in, the parameters and the buttons that open
// the other dialogs.
#pragma once

#include "platform.h"

// Runs the main dialog and, when it ends with Save+Run, starts the game. Returns 0.
int SetupMain(HINSTANCE instance);

// Runs the dialog with the stored settings. Returns 1 for Save+Run, 0 for Save+Exit
// and Exit, -1 when the dialog could not be created.
INT_PTR RunMainDialog();
