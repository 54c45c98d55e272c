// SPDX-License-Identifier: BSD-2-Clause
// The whole-archive calls of the library on several threads: the archive, the restored
// WAD and the verdict of a check are those of one thread, whichever thread finishes
// first, and a failure is the first in directory order.
#include "case_name.h"
#include "lmpz.h"
#include "lz_vectors.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int Threads = 4;
constexpr size_t LumpCount = 40;

// Lumps of a few kilobytes that shrink over several passes, every fifth a copy of the
// first (so that repeats wait for a copy still in work), and a marker without data.
std::vector<TestLump> ManyLumps() {
    std::vector<TestLump> lumps;
    for (size_t i = 0; i < LumpCount; ++i) {
        const std::string name = "LUMP" + std::to_string(i);
        if (i == LumpCount / 2) {
            lumps.push_back(TestLump{"MARKER", {}, 0});
        } else if (i % 5 == 0 && i > 0) {
            lumps.push_back(Lump(name, lumps[0].data));
        } else {
            lumps.push_back(
                Lump(name, RandomBytes(1500 + 250 * i, static_cast<int>(3 + i % 4), i + 1)));
        }
    }
    return lumps;
}

// What the callbacks of lmpz_io reach: the lumps, every other one of which the library
// takes through the read callback (which several threads then call at once), and the
// output of the write callback.
struct Callbacks {
    explicit Callbacks(const std::vector<TestLump>* lumps, size_t failingLump = LumpCount)
        : lumps(lumps), failingLump(failingLump) {}

    const std::vector<TestLump>* lumps;
    size_t failingLump; // the read callback fails for this lump alone
    Bytes output;
};

int ReadLump(void* opaque, size_t index, void* destination, size_t size) {
    const Callbacks& callbacks = *static_cast<const Callbacks*>(opaque);
    if (index == callbacks.failingLump) {
        return 1;
    }
    std::memcpy(destination, (*callbacks.lumps)[index].data.data(), size);
    return 0;
}

int WriteAt(void* opaque, uint64_t offset, const void* data, size_t size) {
    Bytes& output = static_cast<Callbacks*>(opaque)->output;
    output.resize(std::max<size_t>(output.size(), offset + size));
    std::memcpy(output.data() + offset, data, size);
    return 0;
}

std::vector<lmpz_lump> LibraryLumps(const std::vector<TestLump>& lumps) {
    std::vector<lmpz_lump> entries(lumps.size());
    for (size_t i = 0; i < lumps.size(); ++i) {
        std::copy_n(lumps[i].name.begin(), std::min<size_t>(lumps[i].name.size(), 8),
                    entries[i].name);
        entries[i].size = lumps[i].size;
        entries[i].data = i % 2 == 0 ? lumps[i].data.data() : nullptr;
    }
    return entries;
}

Bytes WriteArchive(const std::vector<TestLump>& lumps, bool fast, int threads) {
    Callbacks callbacks{&lumps};
    const lmpz_io io{&callbacks, WriteAt, ReadLump, nullptr};
    const std::vector<lmpz_lump> entries = LibraryLumps(lumps);
    const size_t size =
        lmpz_write_archive(entries.data(), entries.size(), fast, threads, &io, nullptr);
    EXPECT_EQ(size, callbacks.output.size()) << lmpz_error_name(size);
    return callbacks.output;
}

Bytes RestoreWad(const lmpz_archive* archive, int threads) {
    Callbacks callbacks{nullptr};
    const lmpz_io io{&callbacks, WriteAt, nullptr, nullptr};
    const size_t size = lmpz_restore_wad(archive, "IWAD", threads, &io, nullptr);
    EXPECT_EQ(size, callbacks.output.size()) << lmpz_error_name(size);
    return callbacks.output;
}

// Checks the archive against `lumps` on four threads; `lump` and `byte` receive what
// lmpz_verify_wad gives them.
size_t Verify(const lmpz_archive* archive, const std::vector<TestLump>& lumps, size_t failingLump,
              size_t* lump, size_t* byte) {
    Callbacks callbacks{&lumps, failingLump};
    const lmpz_io io{&callbacks, nullptr, ReadLump, nullptr};
    const std::vector<lmpz_lump> entries = LibraryLumps(lumps);
    return lmpz_verify_wad(archive, entries.data(), entries.size(), Threads, &io, lump, byte);
}

class OpenArchive {
  public:
    explicit OpenArchive(const Bytes& bytes) {
        const size_t count = lmpz_archive_open_memory(&archive_, bytes.data(), bytes.size());
        EXPECT_FALSE(lmpz_is_error(count)) << lmpz_error_name(count);
    }
    ~OpenArchive() { lmpz_archive_close(archive_); }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    const lmpz_archive* get() const { return archive_; }

  private:
    lmpz_archive* archive_ = nullptr;
};

TEST(LibraryOnThreads, WritesRestoresAndVerifiesAsOneThreadDoes) {
    const std::vector<TestLump> lumps = ManyLumps();
    for (const bool fast : {false, true}) {
        const Bytes archive = WriteArchive(lumps, fast, Threads);
        EXPECT_EQ(archive, WriteArchive(lumps, fast, 1)) << "fast " << fast;

        const OpenArchive opened(archive);
        ASSERT_NE(opened.get(), nullptr);
        EXPECT_EQ(RestoreWad(opened.get(), Threads), BuildWad(lumps)) << "fast " << fast;

        EXPECT_EQ(Verify(opened.get(), lumps, LumpCount, nullptr, nullptr), LumpCount)
            << "fast " << fast;
    }
}

// A check against lumps that differ or cannot be read in two places reports the first
// in directory order, also when a thread comes to the later one first.
struct FailureCase {
    const char* what;
    size_t changedLumps[2]; // LumpCount: none
    size_t changedByte;
    size_t unreadableLump; // LumpCount: none
    lmpz_error_code error;
    size_t lump;
};

class LibraryVerifyingOnThreads : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LibraryVerifyingOnThreads, ReportsTheFirstFailureInDirectoryOrder) {
    const FailureCase& c = GetParam();
    const std::vector<TestLump> lumps = ManyLumps();
    const Bytes archive = WriteArchive(lumps, true, Threads);
    const OpenArchive opened(archive);
    ASSERT_NE(opened.get(), nullptr);

    std::vector<TestLump> checked = lumps;
    for (const size_t changed : c.changedLumps) {
        if (changed < LumpCount) {
            checked[changed].data[c.changedByte] ^= 0x80;
        }
    }
    size_t lump = 0;
    size_t byte = 0;
    const size_t result = Verify(opened.get(), checked, c.unreadableLump, &lump, &byte);
    EXPECT_EQ(lmpz_get_error_code(result), c.error) << lmpz_error_name(result);
    EXPECT_EQ(lump, c.lump);
    if (c.error == LMPZ_ERROR_DATA_DIFFERS) {
        EXPECT_EQ(byte, c.changedByte);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryVerifyingOnThreads,
    ::testing::Values(
        FailureCase{
            "bytes of two lumps differ", {33, 7}, 1200, LumpCount, LMPZ_ERROR_DATA_DIFFERS, 7},
        FailureCase{"a lump that cannot be read before a lump that differs",
                    {LumpCount - 3, LumpCount},
                    1000,
                    13,
                    LMPZ_ERROR_LUMP_SOURCE,
                    13},
        FailureCase{"a lump that differs before a lump that cannot be read",
                    {9, LumpCount},
                    0,
                    LumpCount - 1,
                    LMPZ_ERROR_DATA_DIFFERS,
                    9}),
    CaseName());

// Lumps of several hundred kilobytes, so that restoring and verifying take them in several
// batches: a few share one, one is larger than a batch, a repeat points back at the first
// lump's stored bytes, and a marker has none.
std::vector<TestLump> LargeLumps() {
    std::vector<TestLump> lumps;
    const size_t sizes[] = {300000, 200000, 300000, 700000, 0, 0, 250000, 250000, 100000};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = "LARGE" + std::to_string(i);
        if (i == 4) {
            lumps.push_back(Lump(name, lumps[0].data));
        } else if (sizes[i] == 0) {
            lumps.push_back(TestLump{"MARKER", {}, 0});
        } else {
            lumps.push_back(Lump(name, RandomBytes(sizes[i], 4, static_cast<uint32_t>(i + 7))));
        }
    }
    return lumps;
}

// The offset of lump `index`'s stored bytes, from the archive's directory.
size_t StoredOffset(const Bytes& archive, size_t index) {
    const auto readInt32 = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = value << 8 | archive[at + static_cast<size_t>(i)];
        }
        return static_cast<size_t>(value);
    };
    return readInt32(readInt32(8) + 20 * index);
}

TEST(LibraryOnThreads, RestoresAndVerifiesLumpsOfSeveralBatches) {
    const std::vector<TestLump> lumps = LargeLumps();
    const Bytes archive = WriteArchive(lumps, true, Threads);
    const OpenArchive opened(archive);
    ASSERT_NE(opened.get(), nullptr);
    const Bytes wad = BuildWad(lumps);
    for (const int threads : {1, Threads}) {
        EXPECT_EQ(RestoreWad(opened.get(), threads), wad) << threads;
    }
    EXPECT_EQ(Verify(opened.get(), lumps, lumps.size(), nullptr, nullptr), lumps.size());

    std::vector<TestLump> checked = lumps;
    checked[6].data[1000] ^= 1;
    checked[2].data[2000] ^= 1;
    size_t lump = 0;
    size_t byte = 0;
    size_t result = Verify(opened.get(), checked, lumps.size(), &lump, &byte);
    EXPECT_EQ(lmpz_get_error_code(result), LMPZ_ERROR_DATA_DIFFERS) << lmpz_error_name(result);
    EXPECT_EQ(lump, 2u);
    EXPECT_EQ(byte, 2000u);
    result = Verify(opened.get(), checked, 1, &lump, &byte);
    EXPECT_EQ(lmpz_get_error_code(result), LMPZ_ERROR_LUMP_SOURCE) << lmpz_error_name(result);
    EXPECT_EQ(lump, 1u);

    // The second lump of a batch made to reach back before its start: the lumps before it,
    // the first of its batch among them, are written, and the damage is its own.
    Bytes damaged = archive;
    damaged[StoredOffset(archive, 7)] = 0xFF;
    const OpenArchive openedDamaged(damaged);
    ASSERT_NE(openedDamaged.get(), nullptr);
    Callbacks callbacks{nullptr};
    const lmpz_io io{&callbacks, WriteAt, nullptr, nullptr};
    result = lmpz_restore_wad(openedDamaged.get(), "IWAD", Threads, &io, &lump);
    EXPECT_EQ(lmpz_get_error_code(result), LMPZ_ERROR_DISTANCE) << lmpz_error_name(result);
    EXPECT_EQ(lump, 7u);
    const size_t before = 12 + 300000 * 3 + 200000 + 700000 + 250000;
    ASSERT_EQ(callbacks.output.size(), before);
    EXPECT_TRUE(std::equal(callbacks.output.begin(), callbacks.output.end(), wad.begin()));
}

} // namespace
