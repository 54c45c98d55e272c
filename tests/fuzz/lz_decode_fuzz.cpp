// SPDX-License-Identifier: BSD-2-Clause
// The production decoder against the reference on any bytes as a stream: the same count,
// the same damage and the same bytes, at rooms around what the stream produces, and when
// the decoding goes on in pieces whose room grows by a step that the first byte of the
// input chooses.
#include "lz_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A stream of this length yields at most 16 times as many bytes; the reference is slow.
constexpr size_t LongestStream = 4096;
// Pieces enough to stop at every few tokens, not so many that a long output crawls.
constexpr int32_t MostPieces = 4096;

struct Decoded {
    LzDamage damage;
    std::vector<uint8_t> bytes;
};

Decoded Decode(LzDecoder decoder, const uint8_t* stream, int32_t length, int32_t room) {
    std::vector<uint8_t> out(static_cast<size_t>(room));
    const LzDecodeResult result = decoder(out.data(), room, stream, length);
    out.resize(static_cast<size_t>(result.produced));
    return Decoded{result.damage, out};
}

// Each piece goes on in the same vector, grown to the next room.
Decoded DecodeInPieces(const uint8_t* stream, int32_t length, int32_t room, int32_t step) {
    LzDecodeState state;
    std::vector<uint8_t> out;
    for (int32_t piece = std::min(step, room);; piece = std::min(piece + step, room)) {
        out.resize(static_cast<size_t>(piece));
        const LzDamage damage = LzDecodeOn(out.data(), piece, stream, length, state);
        if (damage != LzDamage::OutputPastRoom || piece == room) {
            out.resize(static_cast<size_t>(state.produced));
            return Decoded{damage, out};
        }
    }
}

void ExpectSame(const Decoded& decoded, const Decoded& expected) {
    if (decoded.damage != expected.damage || decoded.bytes != expected.bytes) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + LongestStream) {
        return 0;
    }
    const uint8_t* stream = data + 1;
    const auto length = static_cast<int32_t>(size - 1);
    const int32_t ample = 16 * length + 512;
    const auto produced =
        static_cast<int32_t>(Decode(LzDecompressReference, stream, length, ample).bytes.size());
    for (const int32_t wanted : {ample, produced, produced - 1, produced - 33, produced / 2, 0}) {
        const int32_t room = std::max(wanted, 0);
        const Decoded expected = Decode(LzDecompressReference, stream, length, room);
        ExpectSame(Decode(LzDecompress, stream, length, room), expected);
        const int32_t step = std::max(1 + data[0], room / MostPieces + 1);
        ExpectSame(DecodeInPieces(stream, length, room, step), expected);
    }
    return 0;
}
