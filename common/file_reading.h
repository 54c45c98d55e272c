// SPDX-License-Identifier: BSD-2-Clause
// Reading files by position, as both the library and the programs read archives and
// WADs: an owned handle, the size of an open file and reads at an offset that several
// threads may make at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open file that is closed on every path out of its owner, failures included.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` (UTF-8 on Windows, see file_names.h) for binary reading; empty when it
// cannot be opened.
FileHandle OpenForReading(const std::string& name);

// Size in bytes of an open file, or -1 when it cannot be had.
int64_t SizeOfOpenFile(std::FILE* file);

// Reads `count` bytes at `offset` of an open file, past its stream's buffer and without
// using its position (which Windows moves, and POSIX leaves), so that several threads may
// read one file at once. False unless all of them were read.
bool ReadAtOffset(std::FILE* file, int64_t offset, uint8_t* bytes, size_t count);

// Reads `count` bytes at `offset`, an offset that a WAD or an archive may name (a signed
// 32-bit number); false unless all of them were read. Reading nothing always succeeds,
// wherever a lump without data points.
bool ReadAt(std::FILE* file, int64_t offset, uint8_t* bytes, int64_t count);
