// SPDX-License-Identifier: BSD-2-Clause
// The Windows entry of VarnixSetup: no command-line arguments are used.
#include "main_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return SetupMain(instance);
}
