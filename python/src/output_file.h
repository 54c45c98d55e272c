// SPDX-License-Identifier: BSD-2-Clause
// The file that restore_wad, write_archive and compress_wad write, as the programs write
// theirs: complete or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A regular file (or a name that is not there yet) is written as a new temporary file
// in the same folder, which Commit() renames into place; without a commit the temporary
// file is removed and an earlier file of that name stays as it was. The new file takes
// the earlier file's permissions (and its owner, where the process may set it). A
// symbolic link stays a link: the file at the end of its chain is replaced, or created.
// Anything else (a named pipe, a device) is written directly, as a shell redirection
// would. Several objects may be written at once, from several threads.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // 0, or the errno of what failed.
    int Create(const std::string& path);
    // Writes at `offset`, seeking only when the output does not stand there already, so
    // that a pipe takes output written in order. False when it fails.
    bool Write(uint64_t offset, const void* data, size_t size);
    // 0, or the errno of what failed (the temporary file is then removed).
    int Commit();

    // The callback of lmpz_io: `opaque` is an OutputFile.
    static int WriteCallback(void* opaque, uint64_t offset, const void* data, size_t size);

  private:
    int CreateTemporary(const std::string& target);
    void Discard();

    std::string target_;    // the file that the output replaces
    std::string temporary_; // empty while no temporary file exists
    std::FILE* stream_ = nullptr;
    uint64_t position_ = 0;
};
