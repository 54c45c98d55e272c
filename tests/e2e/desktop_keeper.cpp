// SPDX-License-Identifier: BSD-2-Clause
// Keeps Wine's desktop alive for a whole test run. Wine ends its desktop process
// soon after the last program with a window ends, and starts it again for the
// next: some seconds per scenario, and many more under emulation. This program
// joins the desktop and then waits, without a window, until the run ends it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
