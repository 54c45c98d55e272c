// SPDX-License-Identifier: BSD-2-Clause
// The program's entry, the game's command line and its detached start, and what
// every part of the program shares: the instance and the one fatal message.
#ifndef VARNIX_SETUP_LAUNCH_H
#define VARNIX_SETUP_LAUNCH_H

#include "platform.h"

// Instance handle kept at start; every dialog and the tooltip window use it.
extern HINSTANCE ProgramInstance;

// The game's command line, built by Save+Run: "Varnix.exe ", the Parameters text
// (at most 1004 characters) and " -netreg" when the Netgame box is checked.
constexpr int LaunchCommandLineSize = 1024;
extern char LaunchCommandLine[LaunchCommandLineSize];

// Shows a formatted message (at most 1023 characters) in a message box captioned
// "Error" and ends the program with exit status 1.
[[noreturn]] void ReportFatal(const char* format, ...);

// Runs the main dialog and, when it ends with Save+Run, starts the game. Returns 0.
int SetupMain(HINSTANCE instance);
// Fills LaunchCommandLine from the main dialog's Parameters field and Netgame box.
void BuildLaunchCommandLine(HWND mainDialog);

#endif
