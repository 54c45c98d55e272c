// SPDX-License-Identifier: BSD-2-Clause
#include "test_files.h"

#include "lumpress.h"
#include "lz_encoder.h"
#include "unlumpress.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <stdlib.h>

// Supplies the program tests with inputs and ways to look at results: it builds WAD images in
// memory, moves bytes to and from disk, and calls the two programs' entry functions with their
// output captured. BuildWad fills its directory names through NameBytes. File names are passed on
// unchanged, so relative ones resolve against the current directory, which InTemporaryDirectory
// points at a new folder for the length of a test.
LumpName NameBytes(const std::string& name) {
    LumpName bytes{};
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 8), bytes.begin());
    return bytes;
}

void WriteInt(Bytes& bytes, size_t at, int32_t value) {
    WriteInt32(bytes.data() + at, value);
}

Bytes OnePass(const Bytes& block) {
    // The length is known only after compressing, so the codec gets a worst-case buffer, which is
    // then cut to the count LzCompress returned.
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(static_cast<int32_t>(block.size()))));
    stream.resize(static_cast<size_t>(
        LzCompress(stream.data(), block.data(), static_cast<int32_t>(block.size()))));
    return stream;
}

Bytes BuildWad(const std::vector<TestLump>& lumps, const char* magic) {
    // Reserving the header first makes wad.size() the file offset of the next lump. Lumps of 5 and
    // 3 bytes land at Size and Size + 5, and the directory at Size + 8.
    Bytes wad(WadHeader::Size);
    Bytes directory;
    for (const TestLump& lump : lumps) {
        Bytes entry(WadEntry::Size);
        // The offset must be taken before the data is appended; lump.size goes in as given,
        // unchecked against data.size().
        WadEntry{static_cast<int32_t>(wad.size()), lump.size, NameBytes(lump.name)}.Encode(
            entry.data());
        directory.insert(directory.end(), entry.begin(), entry.end());
        wad.insert(wad.end(), lump.data.begin(), lump.data.end());
    }
    WadHeader header{{}, static_cast<int32_t>(lumps.size()), static_cast<int32_t>(wad.size())};
    std::copy_n(magic, 4, header.magic.begin());
    header.Encode(wad.data());
    wad.insert(wad.end(), directory.begin(), directory.end());
    return wad;
}

Bytes ReadFileBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& name) {
    return std::filesystem::exists(name);
}

std::vector<std::string> FilesInCurrentDirectory() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

size_t EntriesIn(const char* folder) {
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

RunResult RunLumpressCapturing(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    const int status = RunLumpress(arguments, out);
    return RunResult{status, out.str()};
}

RunResult RunUnlumpressCapturing(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    const int status = RunUnlumpress(arguments, out);
    return RunResult{status, out.str()};
}

void InTemporaryDirectory::SetUp() {
    // A fresh name of its own, so that runs sharing a machine never meet.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumpress-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
}

void InTemporaryDirectory::TearDown() {
    // Step out first, so that the directory being removed is no longer the current one.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
}
