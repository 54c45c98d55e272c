// SPDX-License-Identifier: BSD-2-Clause
#include "unlumpress.h"

#include "console.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    return RunUnlumpress(ProgramArguments(argc, argv), StandardOutput());
}
