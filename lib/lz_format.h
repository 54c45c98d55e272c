// SPDX-License-Identifier: BSD-2-Clause
// The token stream of the LZ codec of Lumpress archives, and the limits that its encoder
// (lz_encoder.h), match finder (lz_match_finder.h) and decoder (lz_decoder.h) share. One
// pass turns a block of bytes into a token stream; decoding undoes one pass. Memory only:
// no file I/O, no global state.
//
// The token stream, defined in docs/lmpz-format.md (section 4; decoding, section 5): groups
// of a flag byte, its first token at 0x80, and up to eight tokens, a literal byte or a
// 16-bit match word (distance - 1 in bits 15..5, length - 1 in bits 4..0). The encoder
// writes distances 1..2047 and lengths 2..32, never a length above its distance, and
// never a match that covers the last byte of its block. A lump is stored after k >= 1
// passes, each strictly shorter than its input; the archive does not record k (section 6).
#pragma once

#include <cstdint>

constexpr int32_t WindowReach = 2047; // farthest distance a match may have
constexpr int32_t LongestMatch = 32;
// The search limit while more than LongestMatch bytes are left. One above the longest
// match, so that a candidate agreeing for 33 bytes or more is passed over rather than cut
// to 32: the archives depend on this choice.
constexpr int32_t LimitBeyondLongest = LongestMatch + 1;
constexpr int32_t RingSize = 2048;
