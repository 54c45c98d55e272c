// SPDX-License-Identifier: BSD-2-Clause
// The game's command line, built from the main dialog by Save+Run, and the game's
// detached start.
#pragma once

#include "platform.h"

// The game's command line, built by Save+Run: "Varnix.exe ", the Parameters text
// (at most 1004 characters) and " -netreg" when the Netgame box is checked.
constexpr int LaunchCommandLineSize = 1024;
extern char LaunchCommandLine[LaunchCommandLineSize];

// Fills LaunchCommandLine from the main dialog's Parameters field and Netgame box.
void BuildLaunchCommandLine(HWND mainDialog);
// Starts the game with LaunchCommandLine as a detached process and lets it go at once;
// a game that cannot be started is not reported.
void StartGame();
