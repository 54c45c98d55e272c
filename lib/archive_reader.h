// SPDX-License-Identifier: BSD-2-Clause
// An archive opened for reading: its header and directory, checked against the size of
// what holds it, and the stored bytes of a lump read only when the lump is.
#pragma once

#include "archive.h"
#include "file_reading.h"
#include "lmpz.h"
#include "lump_stages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lmpz_archive {
    FileHandle file;                 // when opened from a file
    const uint8_t* memory = nullptr; // when opened over memory
    int64_t size = 0;                // of the file or the memory
    ArchiveHeader header{};
    std::vector<ArchiveEntry> entries;
    std::vector<std::array<char, 9>> names; // NUL-ended
};

// Both throw LmpzFailure for what is wrong with the archive's header or directory, and
// std::bad_alloc.
std::unique_ptr<lmpz_archive> OpenArchiveFile(const std::string& path);
std::unique_ptr<lmpz_archive> OpenArchiveMemory(const uint8_t* data, size_t size);

// The bytes [begin, end) of the archive, which lie within it: in place for an archive in
// memory, else read into `buffer`. Throws LmpzFailure for a failed read.
const uint8_t* ArchiveBytes(const lmpz_archive& archive, int64_t begin, int64_t end,
                            std::vector<uint8_t>& buffer);

// What is wrong with the entry of lump `index`, or LMPZ_OK: its stored bytes must lie in
// the archive's data and fit its size.
lmpz_error_code EntryError(const lmpz_archive& archive, size_t index);

// Lump `index` (a lump with data whose entry EntryError passes) read and restored into
// `lump`, which has room for its size. Throws LmpzFailure with the lump's index for damage
// or a failed read.
void ReadLumpInto(const lmpz_archive& archive, size_t index, uint8_t* lump);

// Lump `index` (its entry checked) read and restored into `lump`, which grows with what
// the stored bytes really decode to, whatever size the entry claims. Throws as above.
void ReadLump(const lmpz_archive& archive, size_t index, LumpBytes& lump);
