// SPDX-License-Identifier: BSD-2-Clause
// The codec on any bytes: as a stream, the decoder stays inside its buffers and reports
// damage; as a block, one pass decodes back to it, within the worst-case size, equals the
// pass made with the finder for later passes and, for small blocks, the pass made with
// the exhaustive match search; the encoder's test that a pass cannot shrink a block never
// says so of a pass that does.
#include "lz_decoder.h"
#include "lz_encoder.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t LongestCompared = 2048; // the exhaustive search is slow

void DecodeAsStream(const uint8_t* data, int32_t size) {
    // A match adds at most 32 bytes for 2 stream bytes; half of that room makes the
    // decoder stop at its room too.
    for (const int32_t room : {size * 16, size / 2}) {
        std::vector<uint8_t> out(static_cast<size_t>(room));
        const LzDecodeResult result = LzDecompress(out.data(), room, data, size);
        if (result.produced < 0 || result.produced > room) {
            std::abort();
        }
    }
}

void CompressAsBlock(const uint8_t* data, int32_t size) {
    std::vector<uint8_t> stream(static_cast<size_t>(LzWorstCaseSize(size)));
    const int32_t length = LzCompress(stream.data(), data, size);
    if (length > LzWorstCaseSize(size)) {
        std::abort();
    }
    std::vector<uint8_t> restored(static_cast<size_t>(size));
    const LzDecodeResult result = LzDecompress(restored.data(), size, stream.data(), length);
    if (result.damage != LzDamage::None || result.produced != size ||
        (size > 0 && std::memcmp(restored.data(), data, static_cast<size_t>(size)) != 0)) {
        std::abort();
    }
    // The shrink test may only say so of a pass that does not shrink the block.
    if (LzEncoder(size).PassCannotShrink(data, size) && length < size) {
        std::abort();
    }
    // The finder for later passes writes the same stream.
    std::vector<uint8_t> again(stream.size());
    if (LzEncoder(size).CompressAgain(again.data(), data, size) != length ||
        (length > 0 &&
         std::memcmp(again.data(), stream.data(), static_cast<size_t>(length)) != 0)) {
        std::abort();
    }
    if (static_cast<size_t>(size) <= LongestCompared) {
        std::vector<uint8_t> reference(stream.size());
        if (LzCompressReference(reference.data(), data, size) != length ||
            (length > 0 &&
             std::memcmp(reference.data(), stream.data(), static_cast<size_t>(length)) != 0)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    DecodeAsStream(data, static_cast<int32_t>(size));
    CompressAsBlock(data, static_cast<int32_t>(size));
    return 0;
}
