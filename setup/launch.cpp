// SPDX-License-Identifier: BSD-2-Clause
// The program's entry, the game's command line and its detached start, and the one
// message the program ever shows.
#include "launch.h"

#include "check_box.h"
#include "main_dialog.h"
#include "resource.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

HINSTANCE ProgramInstance;
char LaunchCommandLine[LaunchCommandLineSize];

namespace {

const char GameProgram[] = "Varnix.exe ";
constexpr int GameProgramLength = sizeof GameProgram - 1;
// The Parameters text may take what is left once " -netreg" is sure of its room.
constexpr int ParametersSize = 1005;
const char NetgameOption[] = " -netreg";
static_assert(GameProgramLength + ParametersSize - 1 + sizeof NetgameOption ==
                  LaunchCommandLineSize,
              "the longest command line fills the buffer exactly");

constexpr DWORD GameCreationFlags = CREATE_DEFAULT_ERROR_MODE | DETACHED_PROCESS;

static_assert(sizeof(STARTUPINFOA) == (sizeof(void*) == 4 ? 68 : 104),
              "STARTUPINFOA is 68 bytes on 32-bit Windows, 104 on 64-bit");

// Starts the game with LaunchCommandLine, detached, and lets it go at once. The
// STARTUPINFO size is the platform's own.
void StartGame() {
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    std::memset(&started, 0, sizeof started);
    if (CreateProcessA(nullptr, LaunchCommandLine, nullptr, nullptr, FALSE, GameCreationFlags,
                       nullptr, nullptr, &startup, &started)) {
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    }
}

} // namespace

// Only a dialog that ended with Save+Run (1) starts the game; one that could not
// be created (-1) ends the program like Exit.
int SetupMain(HINSTANCE instance) {
    ProgramInstance = instance;
    InitCommonControls();
    if (RunMainDialog() == 1) {
        StartGame();
    }
    return 0;
}

void BuildLaunchCommandLine(HWND mainDialog) {
    std::memcpy(LaunchCommandLine, GameProgram, sizeof GameProgram);
    GetDlgItemTextA(mainDialog, IDC_PARAMETERS, LaunchCommandLine + GameProgramLength,
                    ParametersSize);
    if (IsChecked(mainDialog, IDC_NETGAME)) {
        const std::size_t length = std::strlen(LaunchCommandLine);
        std::snprintf(LaunchCommandLine + length, sizeof LaunchCommandLine - length, "%s",
                      NetgameOption);
    }
}

void ReportFatal(const char* format, ...) {
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    MessageBoxA(nullptr, message, "Error", MB_OK);
    std::exit(1);
}
