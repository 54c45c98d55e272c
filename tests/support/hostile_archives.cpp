// SPDX-License-Identifier: BSD-2-Clause
#include "hostile_archives.h"

#include "archive.h"
#include "test_files.h"

#include <algorithm>
#include <vector>

namespace {

// A stream one or a few bytes shorter than `block`, or an empty one when there is none
// of this kind: literals, except a match of 32 bytes at distance 32 over zeros that
// follow 32 zeros, as few as make the stream shorter. What the stream keeps as literals
// keeps its runs of zeros, so that it can be shortened again in turn.
Bytes SlightlyShorterStream(const Bytes& block) {
    const auto size = static_cast<int64_t>(block.size());
    int64_t matches = 0; // a match stands for 32 literals: 30 bytes and 31 tokens fewer
    while (size - 30 * matches + (size - 31 * matches + 7) / 8 >= size) {
        ++matches;
    }
    std::vector<int64_t> zerosEndingAt(block.size());
    for (int64_t i = 0, run = 0; i < size; ++i) {
        zerosEndingAt[i] = run = block[i] == 0 ? run + 1 : 0;
    }
    Bytes stream;
    size_t flagAt = 0;
    int tokens = 0;
    for (int64_t i = 0; i < size; ++tokens) {
        if (tokens % 8 == 0) {
            flagAt = stream.size();
            stream.push_back(0);
        }
        if (matches > 0 && i + 32 <= size && zerosEndingAt[i + 31] >= 64) {
            stream[flagAt] |= static_cast<uint8_t>(0x80 >> (tokens % 8));
            stream.insert(stream.end(), {0xFF, 0x03}); // distance 32, length 32
            i += 32;
            --matches;
        } else {
            stream.push_back(block[i++]);
        }
    }
    return matches == 0 ? stream : Bytes{};
}

} // namespace

Bytes OneLumpArchive(int32_t size, const Bytes& stored) {
    const auto storedSize = static_cast<int32_t>(stored.size());
    const int32_t directoryOffset = ArchiveHeader::Size + storedSize;
    // Made at its whole size and filled in place: GCC's optimised build warns, wrongly,
    // of an access out of bounds when a 12-byte vector is appended to.
    Bytes archive(static_cast<size_t>(directoryOffset) + ArchiveEntry::Size);
    ArchiveHeader{1, directoryOffset}.Encode(archive.data());
    std::copy(stored.begin(), stored.end(), archive.begin() + ArchiveHeader::Size);
    ArchiveEntry{ArchiveHeader::Size, size, storedSize, NameBytes("HUGE")}.Encode(archive.data() +
                                                                                  directoryOffset);
    return archive;
}

Bytes FirstStageBeforeDamage(size_t length) {
    Bytes block(length, 0);
    block[0] = block[1] = 0x80;
    return OnePass(block);
}

Bytes SlowlyGrowingStages(size_t size, int stages) {
    Bytes stream(size, 0);
    for (int i = 0; i < stages && !stream.empty(); ++i) {
        stream = SlightlyShorterStream(stream);
    }
    return OneLumpArchive(static_cast<int32_t>(size), stream);
}
