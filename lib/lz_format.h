// SPDX-License-Identifier: BSD-2-Clause
// The token stream of the LZ codec of Lumpress archives, and the limits that its encoder
// (lz_encoder.h), match finder (lz_match_finder.h) and decoder (lz_decoder.h) share. One
// pass turns a block of bytes into a token stream; decoding undoes one pass. Memory only:
// no file I/O, no global state.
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

constexpr int32_t WindowReach = 2047; // farthest distance a match may have
constexpr int32_t LongestMatch = 32;
// The search limit while more than LongestMatch bytes are left. One above the longest
// match, so that a candidate agreeing for 33 bytes or more is passed over rather than cut
// to 32: the archives depend on this choice.
constexpr int32_t LimitBeyondLongest = LongestMatch + 1;
constexpr int32_t RingSize = 2048;
