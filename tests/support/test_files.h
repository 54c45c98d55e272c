// SPDX-License-Identifier: BSD-2-Clause
// Files for the program tests: a fresh working directory per test, WADs built from
// lumps, and the archive's records read back.
#pragma once

#include "archive.h"
#include "lz_vectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct TestLump {
    std::string name;
    Bytes data;
    int32_t size; // the directory's size: data.size(), or 0 or less for a lump without data
};

inline TestLump Lump(const std::string& name, const Bytes& data) {
    return TestLump{name, data, static_cast<int32_t>(data.size())};
}

LumpName NameBytes(const std::string& name);
void WriteInt(Bytes& bytes, size_t at, int32_t value);

// One pass of the codec over `block`.
Bytes OnePass(const Bytes& block);

// Header, data back to back in directory order, directory at the end.
Bytes BuildWad(const std::vector<TestLump>& lumps, const char* magic = "IWAD");

Bytes ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const Bytes& bytes);
bool FileExists(const std::string& name);
std::vector<std::string> FilesInCurrentDirectory();
// How many entries a folder holds; on /proc/self/fd or /proc/self/task, the open
// descriptors or the threads of this process.
size_t EntriesIn(const char* folder);

struct RunResult {
    int status;
    std::string output;
};
RunResult RunLumpressCapturing(const std::vector<std::string>& arguments);
RunResult RunUnlumpressCapturing(const std::vector<std::string>& arguments);

// Each test runs in a fresh directory of its own, left when it ends.
class InTemporaryDirectory : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};
