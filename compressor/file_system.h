// SPDX-License-Identifier: BSD-2-Clause
// The few file operations that the standard library does not offer portably: file
// identity, and an output file that replaces an earlier one only once it is complete.
#pragma once

#include "file_reading.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// True when `path` names the very file that is open as `file`, however either is spelt
// (another relative form, a link, a path through ".."). False when `path` names no file.
bool NamesOpenFile(const std::string& path, std::FILE* file);

// True when both paths name the very same existing file, however either is spelt.
bool NamesSameFile(const std::string& first, const std::string& second);

// The file a program writes its output to.
//
// A regular file (or a name that is not there yet) is written as a new temporary file
// beside `name`, which Commit() closes and renames into place; a file that is never
// committed is removed, leaving an earlier file of that name as it was, also when the
// program is ended by a signal or a console close while it writes. The new file takes
// the earlier file's permissions (and its owner, where the process may set it), so that
// a private file stays private.
//
// A symbolic link stays a link: the file at the end of its chain of links takes the
// place of `name` above, and is created if it does not exist yet (on Windows such a
// link is refused instead, since the system tells the end of a chain only for a file
// that exists).
//
// Anything else that `name` names (a named pipe, a device) cannot be replaced by a
// file: it is opened and written directly, as a shell redirection would.
//
// One output file at a time per process: both programs write one.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // False when no temporary file can be made, or when `name` names a file that could
    // not be written (a directory, a read-only file).
    bool Create(const std::string& name);
    std::FILE* Stream() const { return stream_; }
    bool Commit(); // false when closing or renaming fails; the file is then removed

  private:
    bool CreateTemporary();
    void Discard();

    std::string name_;
    std::string temporaryName_; // empty while no temporary file exists
    std::FILE* stream_ = nullptr;
    std::unique_ptr<char[]> buffer_; // the stream's, outlives it
};
