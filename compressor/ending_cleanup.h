// SPDX-License-Identifier: BSD-2-Clause
// The temporary file of an output, removed when the program is ended from outside while
// it writes: by a signal on POSIX (ending_cleanup_posix.cpp), by a console close or
// Ctrl+C on Windows (ending_cleanup_windows.cpp). One file at a time per process, marked
// and cleared on the thread that writes the output.
#pragma once

#include <string>

// Installs the handlers, once per process; they act only while a file is pending.
void WatchForEnding();

// Whether `name` fits the fixed room that the handler reads the pending name from.
bool FitsPending(const std::string& name);
// `name` (which fits) is the pending file from now on.
void MarkPending(const std::string& name);
// No file is pending any more.
void ClearPending();
// Removes the pending file now, and clears it.
void RemovePendingFile();

// Holds the endings back while a temporary file comes into being or goes, so that the
// pending name always matches what is on disk. Holds may nest.
void HoldEnding();
void ReleaseEnding();

class EndingHeld {
  public:
    EndingHeld() { HoldEnding(); }
    ~EndingHeld() { ReleaseEnding(); }
    EndingHeld(const EndingHeld&) = delete;
    EndingHeld& operator=(const EndingHeld&) = delete;
};
