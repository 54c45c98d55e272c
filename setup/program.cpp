// SPDX-License-Identifier: BSD-2-Clause
#include "program.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Holds the instance handle that SetupMain stores before any dialog opens, and turns a fatal error
// into message and exit.
HINSTANCE ProgramInstance;

void ReportFatal(const char* format, ...) {
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    MessageBoxA(nullptr, message, "Error", MB_OK);
    std::exit(1);
}
