// SPDX-License-Identifier: BSD-2-Clause
#include "launch.h"

#include "check_box.h"
#include "resource.h"

#include <cstdio>
#include <cstring>

// Save+Run composes the command line while the dialog's controls still exist, and the game starts
// from it after the dialog has closed. This static buffer carries the text between the two steps,
// so BuildLaunchCommandLine must run before StartGame.
char LaunchCommandLine[LaunchCommandLineSize];

namespace {

const char GameProgram[] = "Varnix.exe ";
constexpr int GameProgramLength = sizeof GameProgram - 1;
// The Parameters text may take what is left once " -netreg" is sure of its room.
constexpr int ParametersSize = 1005;
const char NetgameOption[] = " -netreg";
// 11 program characters, 1004 typed ones, 8 for the option and the NUL make 1024.
static_assert(GameProgramLength + ParametersSize - 1 + sizeof NetgameOption ==
                  LaunchCommandLineSize,
              "the longest command line fills the buffer exactly");

constexpr DWORD GameCreationFlags = CREATE_DEFAULT_ERROR_MODE | DETACHED_PROCESS;

static_assert(sizeof(STARTUPINFOA) == (sizeof(void*) == 4 ? 68 : 104),
              "STARTUPINFOA is 68 bytes on 32-bit Windows, 104 on 64-bit");

} // namespace

void BuildLaunchCommandLine(HWND mainDialog) {
    std::memcpy(LaunchCommandLine, GameProgram, sizeof GameProgram);
    // The size counts the NUL, so longer text is cut at 1004 characters and " -netreg" still fits
    // whole.
    GetDlgItemTextA(mainDialog, IDC_PARAMETERS, LaunchCommandLine + GameProgramLength,
                    ParametersSize);
    if (IsChecked(mainDialog, IDC_NETGAME)) {
        const std::size_t length = std::strlen(LaunchCommandLine);
        std::snprintf(LaunchCommandLine + length, sizeof LaunchCommandLine - length, "%s",
                      NetgameOption);
    }
}

// The STARTUPINFO size is the platform's own.
void StartGame() {
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    std::memset(&started, 0, sizeof started);
    // Without an application name, Windows takes the program from the command line's first token.
    if (CreateProcessA(nullptr, LaunchCommandLine, nullptr, nullptr, FALSE, GameCreationFlags,
                       nullptr, nullptr, &startup, &started)) {
        // Closing these handles does not end the game.
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
}
