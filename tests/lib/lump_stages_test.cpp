// SPDX-License-Identifier: BSD-2-Clause
// Restoring one lump from its stored bytes: lumps stored as Lumpress stores them, every
// kind of damage, and the memory held, counted by this program's own operator new.
#include "case_name.h"
#include "heap_peak.h"
#include "lump_compressor.h"
#include "lump_stages.h"
#include "lz_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t MiB = size_t{1024} * 1024;

// The stored bytes of `lump` (not empty) as Lumpress stores them.
Bytes Stored(const Bytes& lump, bool fast) {
    const auto size = static_cast<int32_t>(lump.size());
    LzEncoder encoder(size);
    Bytes first(static_cast<size_t>(LzWorstCaseSize(size)));
    Bytes second(first.size());
    std::copy(lump.begin(), lump.end(), first.begin());
    const StoredLump stored = RunPasses(encoder, first.data(), second.data(), size, fast);
    return Bytes(stored.bytes, stored.bytes + stored.length);
}

// The stages that the stored bytes of a lump of `size` bytes decode to, the lump last.
size_t StageCount(const Bytes& stored, int32_t size) {
    size_t stages = 0;
    for (Bytes stage = stored; static_cast<int32_t>(stage.size()) < size; ++stages) {
        Bytes next(static_cast<size_t>(size));
        const LzDecodeResult result =
            LzDecompress(next.data(), size, stage.data(), static_cast<int32_t>(stage.size()));
        next.resize(static_cast<size_t>(result.produced));
        stage = std::move(next);
    }
    return stages;
}

struct Restored {
    lmpz_error_code error;
    Bytes lump;
};

// Into a buffer of exactly the lump's size, so that a write past it is caught.
Restored IntoBuffer(int32_t size, const Bytes& stored) {
    Bytes lump(static_cast<size_t>(std::max(size, 0)));
    const lmpz_error_code error =
        RestoreLumpInto(lump.data(), size, stored.data(), static_cast<int32_t>(stored.size()));
    return Restored{error, lump};
}

// Into buffers of its own that grow, given one that held something before.
Restored IntoGrowingBuffers(int32_t size, const Bytes& stored) {
    LumpBytes lump{std::make_unique<uint8_t[]>(7), 7};
    const lmpz_error_code error =
        RestoreLump(lump, size, stored.data(), static_cast<int32_t>(stored.size()));
    return Restored{error, Bytes(lump.begin(), lump.end())};
}

using Way = Restored (*)(int32_t size, const Bytes& stored);
const Way Ways[] = {IntoBuffer, IntoGrowingBuffers};

const char* WayName(Way way) {
    return way == IntoBuffer ? "RestoreLumpInto" : "RestoreLump";
}

TEST(LumpStages, RestoreEveryLumpAsLumpressStoresIt) {
    const Bytes lumps[] = {Bytes{0x61},
                           HelloBlock(),
                           ZerosBlock(),
                           Periodic(3, 20000),
                           Periodic(256, 20),
                           RandomBytes(5000, 4, 3),
                           RandomBytes(300, 256, 4)};
    size_t mostStages = 0;
    for (const Bytes& lump : lumps) {
        const auto size = static_cast<int32_t>(lump.size());
        for (const bool fast : {false, true}) {
            const Bytes stored = Stored(lump, fast);
            mostStages = std::max(mostStages, StageCount(stored, size));
            for (const Way way : Ways) {
                const Restored restored = way(size, stored);
                EXPECT_EQ(restored.error, LMPZ_OK) << WayName(way) << ", " << size;
                EXPECT_EQ(restored.lump, lump) << WayName(way) << ", " << size;
            }
        }
    }
    EXPECT_GE(mostStages, 3u); // the stages of a lump go through the copies and the growing
}

TEST(LumpStages, RestoreALumpWithoutDataAsNothing) {
    for (const int32_t size : {0, -5}) {
        for (const Way way : Ways) {
            const Restored restored = way(size, Bytes{});
            EXPECT_EQ(restored.error, LMPZ_OK) << WayName(way);
            EXPECT_EQ(restored.lump, Bytes{}) << WayName(way);
        }
    }
}

// A stream that decodes to `block`, one or a few bytes shorter than it, or an empty one
// when there is none: literals, except matches of 32 zeros at distance 32 over zeros that
// follow 32 zeros, as few as make the stream shorter. Its literals and its flag bytes keep
// the zeros in runs, so that it can be shortened in turn.
Bytes SlightlyShorter(const Bytes& block) {
    const auto size = static_cast<int64_t>(block.size());
    int64_t matches = 0; // each stands for 32 literals: 30 bytes and 31 tokens fewer
    while (size - 30 * matches + (size - 31 * matches + 7) / 8 >= size) {
        ++matches;
    }
    Bytes stream;
    size_t flagAt = 0;
    int64_t zerosBefore = 0;
    for (int64_t at = 0, token = 0; at < size; ++token) {
        if (token % 8 == 0) {
            flagAt = stream.size();
            stream.push_back(0);
        }
        const bool zerosAhead =
            at + 32 <= size && std::all_of(block.begin() + at, block.begin() + at + 32,
                                           [](uint8_t byte) { return byte == 0; });
        if (matches > 0 && zerosBefore >= 32 && zerosAhead) {
            stream[flagAt] |= static_cast<uint8_t>(0x80 >> (token % 8));
            stream.insert(stream.end(), {0xFF, 0x03}); // distance 32, length 32
            at += 32;
            --matches;
            zerosBefore += 32;
        } else {
            zerosBefore = block[static_cast<size_t>(at)] == 0 ? zerosBefore + 1 : 0;
            stream.push_back(block[static_cast<size_t>(at++)]);
        }
    }
    return matches == 0 ? stream : Bytes{};
}

// The stored bytes of `size` zeros in `stages` stages that each grow by a few bytes only.
Bytes SlowlyGrowingStages(size_t size, int stages) {
    Bytes stored(size, 0);
    for (int i = 0; i < stages && !stored.empty(); ++i) {
        stored = SlightlyShorter(stored);
    }
    return stored;
}

// A stream that really decodes to `length` bytes beginning with 0x80 0x80, which as a
// stream in turn begin with a match before any byte.
Bytes FirstStageBeforeDamage(size_t length) {
    Bytes block(length, 0);
    block[0] = block[1] = 0x80;
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(static_cast<int32_t>(length))));
    stream.resize(
        static_cast<size_t>(LzCompress(stream.data(), block.data(), static_cast<int32_t>(length))));
    return stream;
}

struct DamageCase {
    const char* what;
    int32_t size;
    Bytes stored;
    lmpz_error_code error;
};

class LumpStagesDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LumpStagesDamage, IsReported) {
    const DamageCase& row = GetParam();
    for (const Way way : Ways) {
        const Restored restored = way(row.size, row.stored);
        EXPECT_EQ(restored.error, row.error) << WayName(way);
        if (way == IntoGrowingBuffers) {
            EXPECT_EQ(restored.lump, Bytes{}); // emptied, not left with a stage
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LumpStagesDamage,
    ::testing::Values(
        DamageCase{"bytes stored for no data", 0, {0x61}, LMPZ_ERROR_STORED_SIZE},
        DamageCase{"bytes stored for a negative size", -4, {0x61}, LMPZ_ERROR_STORED_SIZE},
        DamageCase{"nothing stored for data", 10, {}, LMPZ_ERROR_STORED_SIZE},
        DamageCase{"more stored than the lump", 2, {0x00, 0x61, 0x62}, LMPZ_ERROR_STORED_SIZE},
        DamageCase{"flag byte at the end",
                   20,
                   {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00},
                   LMPZ_ERROR_FLAG_BYTE_AT_END},
        DamageCase{"match cut", 10, {0x40, 0x61, 0x21}, LMPZ_ERROR_CUT_MATCH},
        DamageCase{"match before any byte", 10, {0x80, 0x00, 0x00}, LMPZ_ERROR_DISTANCE},
        DamageCase{"damage in a later stage", 70000, FirstStageBeforeDamage(60000),
                   LMPZ_ERROR_DISTANCE},
        DamageCase{"stage longer than the lump", 100, ZerosStream(), LMPZ_ERROR_STAGE_TOO_LONG},
        DamageCase{"stage that does not grow", 10, {0x00, 0x61, 0x62}, LMPZ_ERROR_STAGE_SHORT},
        // 40000 bytes in 20 stages: the bytes decoded pass 8 times the latest stage and
        // 256 KiB long before the lump.
        DamageCase{"stages that grow too slowly", 40000, SlowlyGrowingStages(40000, 20),
                   LMPZ_ERROR_STAGES_SLOW}),
    CaseName());

TEST(LumpStages, SlowlyGrowingStagesAreRealStages) {
    // The fixture above is refused for its growth alone: a few stages of it restore.
    const Bytes stored = SlowlyGrowingStages(40000, 4);
    ASSERT_FALSE(stored.empty());
    EXPECT_LT(stored.size(), 40000u);
    for (const Way way : Ways) {
        EXPECT_EQ(way(40000, stored).lump, Bytes(40000, 0)) << WayName(way);
    }
}

// The memory that restoring holds, beyond the caller's buffer, follows what the stages
// really decode to, whatever size the entry claims.
TEST(LumpStagesMemory, FollowsWhatTheStagesReallyDecodeTo) {
    // A real lump of 1 MiB, whose bytes then decode as a stream that does not grow.
    const Bytes zerosStored = Stored(Bytes(MiB, 0), false);
    const Bytes damagedStored = FirstStageBeforeDamage(MiB);
    for (const Bytes* stored : {&zerosStored, &damagedStored}) {
        LumpBytes lump;
        lmpz_error_code error = LMPZ_OK;
        const size_t peak = HeapPeakDuring([&] {
            error =
                RestoreLump(lump, INT32_MAX, stored->data(), static_cast<int32_t>(stored->size()));
        });
        EXPECT_NE(error, LMPZ_OK);
        EXPECT_LT(peak, 4 * MiB + 1 * MiB);
    }
}

TEST(LumpStagesMemory, IntoTheCallersBufferTakesNoneForOneStage) {
    const Bytes lump = Periodic(3, 20000);
    const auto size = static_cast<int32_t>(lump.size());
    const Bytes oneStage = Stored(lump, true);
    const Bytes stages = Stored(lump, false);
    ASSERT_EQ(StageCount(oneStage, size), 1u);
    ASSERT_GE(StageCount(stages, size), 3u);
    Bytes restored(lump.size());
    EXPECT_EQ(HeapPeakDuring([&] {
                  RestoreLumpInto(restored.data(), size, oneStage.data(),
                                  static_cast<int32_t>(oneStage.size()));
              }),
              0u);
    // Several stages: a copy of the stage before the lump, at most.
    EXPECT_LT(HeapPeakDuring([&] {
                  RestoreLumpInto(restored.data(), size, stages.data(),
                                  static_cast<int32_t>(stages.size()));
              }),
              lump.size());
    EXPECT_EQ(restored, lump);
}

} // namespace
