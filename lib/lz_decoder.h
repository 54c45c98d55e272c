// SPDX-License-Identifier: BSD-2-Clause
// The decoder of the LZ codec: undoes one pass of the encoder (lz_format.h), with the
// checks that a stream read from an archive needs, beside the readable reference decoder
// that tests and the fuzzer compare it with.
#pragma once

#include <cstdint>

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
