// SPDX-License-Identifier: BSD-2-Clause
// The hostile archives of the restorer's table through the library's public calls, as
// another program would hand them over: opened in memory, restored as a whole WAD on one
// thread and on several, and a lump read into a buffer of the size it really has. Each
// ends with the error the damage calls for, and memory follows what the archive really
// holds, whatever its directory claims.
#include "case_name.h"
#include "heap_peak.h"
#include "hostile_archives.h"
#include "lmpz.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct LibraryCase {
    const char* what;
    std::function<Bytes()> archive;
    lmpz_error_code restored; // LMPZ_OK when the WAD comes back
    size_t largestRealLump;
};

// Counts the bytes of the restored WAD without keeping them.
int CountBytes(void* opaque, uint64_t, const void*, size_t size) {
    *static_cast<size_t*>(opaque) += size;
    return 0;
}

int KeepBytes(void* opaque, uint64_t offset, const void* data, size_t size) {
    Bytes& bytes = *static_cast<Bytes*>(opaque);
    bytes.resize(std::max<size_t>(bytes.size(), offset + size));
    std::copy_n(static_cast<const uint8_t*>(data), size,
                bytes.begin() + static_cast<ptrdiff_t>(offset));
    return 0;
}

// The archive that the library writes of one lump of zeros, in several passes.
Bytes ArchiveOfZeros(size_t size) {
    const Bytes zeros(size, 0);
    const lmpz_lump lump{{'Z', 'E', 'R', 'O', 'S'}, static_cast<int32_t>(size), zeros.data()};
    Bytes archive;
    const lmpz_io io{&archive, KeepBytes, nullptr, nullptr};
    EXPECT_FALSE(lmpz_is_error(lmpz_write_archive(&lump, 1, 0, 1, &io, nullptr)));
    return archive;
}

class LibraryHostile : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryHostile, EndsSoundlyHoldingMemoryForRealDataOnly) {
    const LibraryCase& row = GetParam();
    const Bytes bytes = row.archive();
    lmpz_archive* archive = nullptr;
    ASSERT_FALSE(lmpz_is_error(lmpz_archive_open_memory(&archive, bytes.data(), bytes.size())));
    for (const int threads : {1, 4}) {
        size_t written = 0;
        const lmpz_io io{&written, CountBytes, nullptr, nullptr};
        size_t result = 0;
        const size_t peak = HeapPeakDuring(
            [&] { result = lmpz_restore_wad(archive, "IWAD", threads, &io, nullptr); });
        EXPECT_EQ(lmpz_get_error_code(result), row.restored) << lmpz_error_name(result);
        EXPECT_LT(peak, (threads + 2) * row.largestRealLump + 16 * MiB) << threads;
    }
    // A buffer of the lump's real size is too small for what the directory claims; the
    // library says so before it decodes anything.
    Bytes lump(row.largestRealLump);
    const size_t read = lmpz_archive_read(archive, 0, lump.data(), lump.size());
    if (lmpz_archive_size(archive, 0) > lump.size()) {
        EXPECT_EQ(lmpz_get_error_code(read), LMPZ_ERROR_DST_TOO_SMALL);
    } else {
        EXPECT_EQ(lmpz_get_error_code(read), row.restored);
    }
    lmpz_archive_close(archive);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryHostile,
    ::testing::Values(LibraryCase{"2 GiB claimed, damaged stream",
                                  [] {
                                      return OneLumpArchive(NearlyTwoGiB, {0xFF, 0x01});
                                  },
                                  LMPZ_ERROR_CUT_MATCH, 0},
                      LibraryCase{
                          "2 GiB claimed, valid first stage of 1 MiB",
                          [] { return OneLumpArchive(NearlyTwoGiB, FirstStageBeforeDamage(MiB)); },
                          LMPZ_ERROR_DISTANCE, MiB},
                      LibraryCase{"many stages that each grow a little",
                                  [] { return SlowlyGrowingStages(size_t{64} * 1024, 20); },
                                  LMPZ_ERROR_STAGES_SLOW, size_t{64} * 1024},
                      LibraryCase{"a few stages that each grow a little",
                                  [] { return SlowlyGrowingStages(size_t{64} * 1024, 4); }, LMPZ_OK,
                                  size_t{64} * 1024},
                      LibraryCase{"real lump of 2 MiB in several passes",
                                  [] { return ArchiveOfZeros(2 * MiB); }, LMPZ_OK, 2 * MiB}),
    CaseName());

} // namespace
