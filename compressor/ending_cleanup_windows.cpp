// SPDX-License-Identifier: BSD-2-Clause
#include "ending_cleanup.h"

#include "file_names.h"

#include <csignal>
#include <cstring>

#include <windows.h>

namespace {

// The pending file's name as the wide calls take it: a fixed buffer, because the
// handler may call nothing that allocates or converts.
wchar_t gPendingName[4096];
volatile std::sig_atomic_t gPending = 0;

// Runs on a thread of its own when the console is closed or Ctrl+C pressed; the
// default handler that follows ends the process.
BOOL WINAPI RemovePendingOnConsoleEvent(DWORD) {
    if (gPending) {
        DeleteFileW(gPendingName);
    }
    return FALSE;
}

} // namespace

void WatchForEnding() {
    static const bool Watching = SetConsoleCtrlHandler(RemovePendingOnConsoleEvent, TRUE);
    static_cast<void>(Watching);
}

bool FitsPending(const std::string& name) {
    return Utf16Name(name).size() < sizeof gPendingName / sizeof gPendingName[0];
}

void MarkPending(const std::string& name) {
    const std::wstring systemName = Utf16Name(name);
    std::memcpy(gPendingName, systemName.c_str(), (systemName.size() + 1) * sizeof gPendingName[0]);
    gPending = 1;
}

void ClearPending() {
    gPending = 0;
}

void RemovePendingFile() {
    DeleteFileW(gPendingName);
    gPending = 0;
}

// Windows has no signal mask; the console handler only ever deletes a pending file.
void HoldEnding() {}

void ReleaseEnding() {}
