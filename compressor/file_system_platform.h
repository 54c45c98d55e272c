// SPDX-License-Identifier: BSD-2-Clause
// What file_system.cpp asks of the system, given once for POSIX
// (file_system_posix.cpp) and once for Windows (file_system_windows.cpp): which file a
// name or an open stream is, where a chain of links ends, and making and renaming the
// temporary file of an output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Two names, or a name and an open stream, are one file when their identities match.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && index == other.index;
    }
};

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity);
// False when `path` names no file.
bool IdentityOfPath(const std::string& path, FileIdentity& identity);

// The folder part of a file name, with its separator, or nothing for a bare name.
std::string FolderOf(const std::string& name);

// True when `path` names no file, or one that an output may replace by renaming: a file
// on a disk, not a named pipe or a device.
bool IsReplaceable(const std::string& path);

// The file that the output `name` leads to, through any symbolic links; that file may
// not exist yet. False for a chain of links that cannot be followed to its end.
bool FinalTarget(const std::string& name, std::string& target);

// Creates the new file `path` for writing (failing when it exists), with the
// permissions of `earlierName` where the system keeps them on the file.
std::FILE* CreateFileBeside(const std::string& path, const std::string& earlierName);

// Renames `from` to `to`, replacing any file of that name.
bool MoveIntoPlace(const std::string& from, const std::string& to);
