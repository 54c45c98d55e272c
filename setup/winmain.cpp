// SPDX-License-Identifier: BSD-2-Clause
// The Windows entry of VarnixSetup: no command-line arguments are used.
#include "launch.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return SetupMain(instance);
}
