// SPDX-License-Identifier: BSD-2-Clause
// The encoder of the LZ codec: one pass over a block writes its token stream
// (lz_format.h), with the production match finder (lz_match_finder.h) or, as the readable
// definition, with the exhaustive search.
#pragma once

#include "lz_match_finder.h"

#include <cstdint>

// Longest block that one pass may produce from `length` input bytes: every byte as a
// literal plus one flag byte per eight of them. Never more than length * 9 / 8 + 1, and
// more than a signed 32-bit number holds for a block of 1,908,874,353 bytes or more.
constexpr int64_t LzWorstCaseSize(int32_t length) {
    return length <= 0 ? 0 : int64_t{length} + (int64_t{length} + 7) / 8;
}

// One pass. Writes the token stream of the first `length` bytes of `source` into
// `destination` and returns the number of bytes written (0 for a length of 0 or
// less); a stream longer than INT32_MAX bytes, which is longer than its block and so
// thrown away as a pass that does not shrink it, counts as INT32_MAX. `destination`
// needs LzWorstCaseSize(length) bytes and must not overlap `source`. Cannot fail. Uses the fast
// match finder; the stream is byte for byte the one that LzCompressReference writes.
int32_t LzCompress(uint8_t* destination, const uint8_t* source, int32_t length);

// LzCompress for many blocks in a row: the production match finder's tables (about 512
// KiB, less for a short `longestBlock`) are set up once and serve every block, where
// LzCompress sets them up per call. Blocks of any length may be given; the streams are
// byte for byte those of LzCompress.
class LzEncoder {
  public:
    explicit LzEncoder(int32_t longestBlock);

    int32_t Compress(uint8_t* destination, const uint8_t* source, int32_t length);
    // The same stream, found faster in a block that a pass has written, and slower in a
    // lump's own bytes: the finder keeps only its shortest chains, as data that a pass
    // has written has few matches, and short ones.
    int32_t CompressAgain(uint8_t* destination, const uint8_t* source, int32_t length);

    // True only when a pass over the block cannot make it shorter, so that a caller may
    // skip the pass and know its outcome; false says nothing. It never errs towards true:
    // a pass writes literals + 2 * matches + ceil(tokens / 8) bytes, which is at least the
    // block's length n whenever n + 7 >= the sum of 9 * length - 17 over the matches, and
    // that sum is at most 8 * R3 + R2, where R3 (R2) counts the positions whose next 3 (2)
    // bytes also begin 3 (2) to 2047 bytes earlier. A match of length L holds L - 2 such
    // positions of the first kind and L - 1 of the second, at its own distance, and
    // 9 * L - 17 = 8 * (L - 2) + (L - 1). Costs a fraction of a pass, and stops early on
    // data that a pass would shrink.
    bool PassCannotShrink(const uint8_t* source, int32_t length);

  private:
    MatchFinder finder_;
};

// The same pass with the exhaustive FindLongestMatch at every step. Slow: kept as the
// readable definition of the stream that tests and benchmarks compare against.
int32_t LzCompressReference(uint8_t* destination, const uint8_t* source, int32_t length);
