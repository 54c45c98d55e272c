// SPDX-License-Identifier: BSD-2-Clause
// The LZ codec of Lumpress archives: one pass turns a block of bytes into a token
// stream, and LzDecompress undoes one pass. Memory only: no file I/O, no global state.
//
// Token stream (no header, no length, no end marker; it ends where its block ends):
//   groups of one flag byte and up to eight tokens; the flag bit for the first token
//   is 0x80, for the eighth 0x01; a set bit marks a match, a clear bit a literal.
//   A group is begun only when a token follows, so T tokens carry ceil(T/8) flag bytes.
//   literal: one byte, copied unchanged.
//   match:   a 16-bit word, low byte first: bits 15..5 hold distance - 1, bits 4..0
//            length - 1. The match repeats the `length` bytes that begin `distance`
//            bytes before the current end of the output.
//   The encoder writes distances 1..2047 and lengths 2..32, never a length above its
//   distance, and never a match that covers the last byte of its block.
//
// Reading an archive: a lump is stored after k >= 1 passes, each strictly shorter than
// its input, and the archive does not record k. A reader therefore decodes the stored
// bytes, then decodes that result again, and so on; the lengths grow at every stage,
// and the first stage that is exactly the lump's size is the lump. A destination of
// `size` bytes has room for every stage.
#pragma once

#include <cstdint>
#include <memory>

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
    ~LzEncoder();
    LzEncoder(const LzEncoder&) = delete;
    LzEncoder& operator=(const LzEncoder&) = delete;

    int32_t Compress(uint8_t* destination, const uint8_t* source, int32_t length);
    // The same stream, found about a fifth faster in a block that a pass has written, and
    // slower in a lump's own bytes: the finder keeps only its shortest chains, as data
    // that a pass has written has few matches, and short ones.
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
    struct Finder;
    std::unique_ptr<Finder> finder_;
};

// The same pass with the exhaustive FindLongestMatch at every step. Slow: kept as the
// readable definition of the stream that tests and benchmarks compare against.
int32_t LzCompressReference(uint8_t* destination, const uint8_t* source, int32_t length);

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

// What a decoder found wrong in a stream it was given. Streams that LzCompress writes
// decode with None.
enum class LzDamage {
    None,
    FlagByteAtEnd,  // the last byte of the stream is a flag byte, with no token after it
    CutMatch,       // a match word is cut off by the end of the stream
    DistanceTooFar, // a match reaches back before the first byte produced
    OutputPastRoom, // the stream produces more bytes than the destination holds
};

struct LzDecodeResult {
    int32_t produced; // bytes written to the destination, up to the first damage
    LzDamage damage;
};

// Undoes one pass: decodes the first `length` bytes of `source` into `destination`,
// which holds `room` bytes. Never reads outside source[0, length) nor writes outside
// destination[0, room); bytes past `produced` may have been written over. At the first
// damage it stops and reports it, with `produced` counting the bytes written before the
// damaged token. A match longer than its distance (never written by LzCompress) is read
// whole from the 2048-byte window ring before any of it is written back, as the game's
// reader does: its byte i (i >= distance) repeats the byte 2048 + distance - i bytes
// before the end of the output as it stood, or 0 where the output was not that long.
LzDecodeResult LzDecompress(uint8_t* destination, int32_t room, const uint8_t* source,
                            int32_t length);

// The same decoding with the ring itself, byte by byte: slow, kept as the readable
// definition that tests and the fuzzer compare LzDecompress against.
LzDecodeResult LzDecompressReference(uint8_t* destination, int32_t room, const uint8_t* source,
                                     int32_t length);

// A decoder of one pass: LzDecompress, or LzDecompressReference where the two are compared.
using LzDecoder = LzDecodeResult (*)(uint8_t* destination, int32_t room, const uint8_t* source,
                                     int32_t length);

// Where a decoding stands: stream bytes consumed, bytes produced, and the flag byte and
// mask of the group in progress (a mask of 0 before a group's flag byte).
struct LzDecodeState {
    int32_t consumed = 0;
    int32_t produced = 0;
    uint8_t flags = 0;
    uint8_t mask = 0;
};

// Decodes on from `state`, where destination[0, state.produced) holds what was produced
// so far, until the stream ends or damage is found, and leaves `state` at the token
// where it stopped (at the end, or at the damaged token: a call on the same stream
// reports the same damage). For OutputPastRoom a call with a larger room goes on from
// there, so that a destination may grow without anything being decoded twice: any
// sequence of calls with growing rooms gives what one call with the last room gives.
// `room` must be at least state.produced. LzDecompress is this from a fresh state.
LzDamage LzDecodeOn(uint8_t* destination, int32_t room, const uint8_t* source, int32_t length,
                    LzDecodeState& state);
