// SPDX-License-Identifier: BSD-2-Clause
#include "ending_cleanup.h"

#include <csignal>
#include <cstddef>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace {

// The pending file's name: a fixed buffer, because the handler may call nothing that
// allocates.
char gPendingName[4096];
volatile std::sig_atomic_t gPending = 0;

// The signals that end a program writing its output: the terminal hanging up, Ctrl+C,
// a closed pipe on standard output, kill.
constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr size_t EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
struct sigaction gEarlierActions[EndingSignalCount];

// The signal mask of before the outermost hold, and how deep the holds are.
sigset_t gMaskBeforeHold;
int gHoldDepth = 0;

// Removes the pending file, then lets the signal do what it did before: raised again,
// it is delivered once the handler returns.
extern "C" void RemovePendingAndEnd(int signal) {
    if (gPending) {
        unlink(gPendingName);
    }
    for (size_t i = 0; i < EndingSignalCount; ++i) {
        if (EndingSignals[i] == signal) {
            sigaction(signal, &gEarlierActions[i], nullptr);
        }
    }
    raise(signal);
}

// A signal that was ignored (nohup, a background job) stays ignored.
void InstallEndingHandlers() {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < EndingSignalCount; ++i) {
        sigaction(EndingSignals[i], nullptr, &gEarlierActions[i]);
        if (gEarlierActions[i].sa_handler != SIG_IGN) {
            sigaction(EndingSignals[i], &action, nullptr);
        }
    }
}

} // namespace

// Installed once per process and left in place.
void WatchForEnding() {
    static const bool Installed = (InstallEndingHandlers(), true);
    static_cast<void>(Installed);
}

bool FitsPending(const std::string& name) {
    return name.size() < sizeof gPendingName;
}

void MarkPending(const std::string& name) {
    std::memcpy(gPendingName, name.c_str(), name.size() + 1);
    gPending = 1;
}

void ClearPending() {
    gPending = 0;
}

void RemovePendingFile() {
    unlink(gPendingName);
    gPending = 0;
}

void HoldEnding() {
    if (gHoldDepth++ > 0) {
        return;
    }
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : EndingSignals) {
        sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &gMaskBeforeHold);
}

void ReleaseEnding() {
    if (--gHoldDepth == 0) {
        pthread_sigmask(SIG_SETMASK, &gMaskBeforeHold, nullptr);
    }
}
