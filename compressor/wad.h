// Reading a WAD file through its header and directory, with the checks that keep a
// damaged or hostile file from causing a crash or a huge allocation. Shared by Lumpress
// and Unlumpress.
#pragma once

#include "archive.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads `count` bytes at `offset`; false unless all of them were read.
bool ReadAt(std::FILE* file, int64_t offset, uint8_t* bytes, int64_t count);

// The message (ending in a line break) for a header whose lump count or directory does
// not fit a file of `fileSize` bytes, or "" when it fits. The magic is the caller's.
std::string WadDirectoryProblem(const WadHeader& header, int64_t fileSize);

// Reads the directory of a header that WadDirectoryProblem accepted.
bool ReadWadDirectory(std::FILE* file, const WadHeader& header, std::vector<WadEntry>& entries);

// The message for the first lump whose data lies outside the file, or "".
std::string WadLumpProblem(const std::vector<WadEntry>& entries, int64_t fileSize);
