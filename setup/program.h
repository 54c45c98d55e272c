// SPDX-License-Identifier: BSD-2-Clause
// What every part of the program shares: its instance and the one message it ever
// shows, which ends it.
#pragma once

#include "platform.h"

// Instance handle kept at start; every dialog and the tooltip window use it.
extern HINSTANCE ProgramInstance;

// Shows a formatted message (at most 1023 characters) in a message box captioned
// "Error" and ends the program with exit status 1.
[[noreturn]] void ReportFatal(const char* format, ...);
