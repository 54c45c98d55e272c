// SPDX-License-Identifier: BSD-2-Clause
// Test DLL that loads but has no "GorgeAPI" export: it must be unloaded again and
// not listed.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI RenderFrame(void*) {
    return 0;
}
