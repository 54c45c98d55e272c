// SPDX-License-Identifier: BSD-2-Clause
// The match search of the LZ encoder: the exhaustive search that defines every choice,
// and the production finder that makes the same choices through hash chains.
#pragma once

#include <cstdint>
#include <memory>

struct LzMatch {
    const uint8_t* position; // earliest byte of the chosen earlier occurrence, or nullptr
    int32_t length;          // agreeing bytes, 0 when there is none
};

// The defining match search. Tries every candidate from current - 1 down to
// windowStart, counting agreeing bytes while the count is below `limit` and the
// candidate's bytes lie before `current`. Keeps a candidate only if its count is
// below `limit` and longer than every nearer one: candidates that reach the limit are
// passed over altogether, and the nearest wins among equals.
LzMatch FindLongestMatch(const uint8_t* windowStart, const uint8_t* current, int32_t limit);

// The chains that a block is searched with. Data that has been through a pass has few
// matches, and short ones: the two- and three-byte chains find them sooner than the
// upkeep of the longer chains would pay for.
enum class Chains { All, Short };

// The production finder, and the pass that it drives: its tables (about 512 KiB, less for
// a short `longestBlock`) are set up once and serve block after block of any length.
class MatchFinder {
  public:
    explicit MatchFinder(int32_t longestBlock);
    ~MatchFinder();
    MatchFinder(const MatchFinder&) = delete;
    MatchFinder& operator=(const MatchFinder&) = delete;

    // One pass of the encoder (lz_pass.h) over a block of one byte or more, with the
    // search compiled into the pass's loop; the stream is that of FindLongestMatch.
    int32_t Pass(uint8_t* destination, const uint8_t* source, int32_t length, Chains chains);
    // LzEncoder::PassCannotShrink, for a block of one byte or more.
    bool PassCannotShrink(const uint8_t* source, int32_t length);

  private:
    struct HashChains;
    std::unique_ptr<HashChains> hashChains_;
};
