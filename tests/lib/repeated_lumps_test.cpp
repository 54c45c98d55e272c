// SPDX-License-Identifier: BSD-2-Clause
#include "repeated_lumps.h"

#include "lz_vectors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(RepeatedLumps, OnlyLumpsWhoseSizeOccursTwiceAreLookedUpOrKept) {
    constexpr int32_t Shortest = RepeatedLumps::ShortestKept;
    constexpr int32_t Longest = RepeatedLumps::LongestKept;
    // Each row: a lump's size, whether an earlier lump has it, whether a later one has it.
    struct Row {
        int32_t size;
        bool earlier;
        bool later;
    };
    const std::vector<Row> rows{
        {Shortest, false, true},      {700, false, false},         {0, false, false},
        {Shortest, true, true},       {-3, false, false},          {-3, false, false},
        {Longest + 1, false, false},  {Longest + 1, false, false}, {Shortest - 1, false, false},
        {Shortest - 1, false, false}, {Shortest, true, false},     {Longest, false, true},
        {Longest, true, false}};
    std::vector<int32_t> sizes;
    for (const Row& row : rows) {
        sizes.push_back(row.size);
    }
    const RepeatedLumps repeats(sizes);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(repeats.SizeOccursEarlier(i), rows[i].earlier) << i;
        EXPECT_EQ(repeats.SizeOccursLater(i), rows[i].later) << i;
    }
}

// A key is only a hint: a kept lump gives its stored bytes to a lump of the same bytes
// alone, even where the keys are equal.
TEST(RepeatedLumps, StoredBytesGoOnlyToTheSameBytes) {
    RepeatedLumps repeats(std::vector<int32_t>{4, 4});
    const Bytes lump = TextBytes("abcd");
    const Bytes stored = TextBytes("xyz");
    const RepeatedLumps::Key key = RepeatedLumps::KeyOf(lump.data(), 4);
    repeats.Keep(key, lump, stored.data(), 3);

    Bytes destination(4, 0);
    EXPECT_EQ(repeats.CopyStored(key, TextBytes("abce").data(), destination.data()), -1);
    EXPECT_EQ(repeats.CopyStored(RepeatedLumps::KeyOf(TextBytes("abce").data(), 4),
                                 TextBytes("abce").data(), destination.data()),
              -1);
    EXPECT_EQ(destination, Bytes(4, 0));
    ASSERT_EQ(repeats.CopyStored(key, lump.data(), destination.data()), 3);
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 3), stored);
}

// A repeat read while the same bytes are in work on another thread waits for their
// result: it does not answer "none kept" and have the bytes compressed again.
TEST(RepeatedLumps, ALookupWaitsForTheSameBytesInWork) {
    RepeatedLumps repeats(std::vector<int32_t>{4, 4});
    const Bytes lump = TextBytes("abcd");
    const Bytes stored = TextBytes("xyz");
    const RepeatedLumps::Key key = RepeatedLumps::KeyOf(lump.data(), 4);
    Bytes destination(4, 0);
    int32_t copied = 0;
    std::thread repeat;
    {
        const RepeatedLumps::InWork inWork(repeats, key);
        repeat =
            std::thread([&] { copied = repeats.CopyStored(key, lump.data(), destination.data()); });
        // Time for the repeat to look, which it must not answer before the result is kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        repeats.Keep(key, lump, stored.data(), 3);
    }
    repeat.join();
    ASSERT_EQ(copied, 3);
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + 3), stored);
}

// Beyond the memory allowed the least recently used lumps are forgotten: a lump looked up
// again stays, the one kept with it and left alone goes.
TEST(RepeatedLumps, TheLeastRecentlyUsedAreForgotten) {
    constexpr int32_t Size = RepeatedLumps::LongestKept;
    RepeatedLumps repeats(std::vector<int32_t>{Size, Size});
    const auto lumpNumbered = [](uint32_t n) { return RandomBytes(Size, 256, n); };
    const auto keep = [&](uint32_t n) {
        const Bytes lump = lumpNumbered(n);
        repeats.Keep(RepeatedLumps::KeyOf(lump.data(), Size), lump, lump.data(), 1);
    };
    const auto isKept = [&](uint32_t n) {
        const Bytes lump = lumpNumbered(n);
        Bytes destination(Size);
        return repeats.CopyStored(RepeatedLumps::KeyOf(lump.data(), Size), lump.data(),
                                  destination.data()) == 1;
    };
    keep(0);
    keep(1);
    // Each lump holds a little more than an eighth of the memory: seven fit.
    for (uint32_t n = 2; n < 8; ++n) {
        ASSERT_TRUE(isKept(0));
        keep(n);
    }
    EXPECT_TRUE(isKept(0));
    EXPECT_FALSE(isKept(1));
    EXPECT_TRUE(isKept(7));
}

} // namespace
