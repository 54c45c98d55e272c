// SPDX-License-Identifier: BSD-2-Clause
// Reading a WAD file through its header and directory, with the checks that keep a
// damaged or hostile file from causing a crash or a huge allocation. Shared by Lumpress
// and Unlumpress.
#pragma once

#include "file_reading.h"
#include "wad_records.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The message (ending in a line break) for a header whose lump count or directory does
// not fit a file of `fileSize` bytes, or "" when it fits. The magic is the caller's.
std::string WadDirectoryMessage(const WadHeader& header, int64_t fileSize);

// Reads the directory of a header that WadDirectoryMessage accepted.
bool ReadWadDirectory(std::FILE* file, const WadHeader& header, std::vector<WadEntry>& entries);

// The message for the first lump whose data lies outside the file, or "".
std::string WadLumpMessage(const std::vector<WadEntry>& entries, int64_t fileSize);

// A WAD file opened for reading and checked step by step, so that a program may report
// between the steps. Each step gives "" or the message (ending in a line break) for
// what is wrong, and is taken only after the steps before it succeeded. The file is
// closed with the object, whichever step failed.
class WadFile {
  public:
    std::string Open(const std::string& name);
    std::string ReadHeader();
    std::string MagicMessage() const;
    std::string ReadDirectory(); // the directory's place, then every lump's

    std::FILE* Stream() const { return file_.get(); }
    const WadHeader& Header() const { return header_; }
    const std::vector<WadEntry>& Entries() const { return entries_; }
    // Reads the data of a lump of Entries() (none for a size of 0 or less) into `bytes`;
    // false when it cannot be read. Several threads may read lumps at once.
    bool ReadLump(const WadEntry& entry, uint8_t* bytes) const;

  private:
    FileHandle file_;
    std::string name_;
    int64_t size_ = 0;
    WadHeader header_{};
    std::vector<WadEntry> entries_;
};
