// SPDX-License-Identifier: BSD-2-Clause
#include "lz_checks.h"

#include <gtest/gtest.h>

// The stream gets its worst-case size first because its length is known only once the pass returns
// it; the resize then drops the unused tail.
Bytes Compress(const Bytes& block) {
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(static_cast<int32_t>(block.size()))));
    stream.resize(static_cast<size_t>(
        LzCompress(stream.data(), block.data(), static_cast<int32_t>(block.size()))));
    return stream;
}

// The member pointer picks the pass, and the caller's encoder is used, so one encoder can serve
// several blocks in turn.
Bytes PassOf(LzEncoder& encoder, int32_t (LzEncoder::*pass)(uint8_t*, const uint8_t*, int32_t),
             const Bytes& block) {
    const auto length = static_cast<int32_t>(block.size());
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(length)));
    stream.resize(static_cast<size_t>((encoder.*pass)(stream.data(), block.data(), length)));
    return stream;
}

Bytes CompressReference(const Bytes& block) {
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(static_cast<int32_t>(block.size()))));
    stream.resize(static_cast<size_t>(
        LzCompressReference(stream.data(), block.data(), static_cast<int32_t>(block.size()))));
    return stream;
}

std::pair<LzDecodeResult, Bytes> Decompress(const Bytes& stream, int32_t room, LzDecoder decoder) {
    Bytes out(static_cast<size_t>(room));
    const LzDecodeResult result =
        decoder(out.data(), room, stream.data(), static_cast<int32_t>(stream.size()));
    // On damage this keeps just the bytes decoded before it: {0x40, 0x61, 0x21} with room 10 gives
    // {0x61}.
    out.resize(static_cast<size_t>(result.produced));
    return {result, out};
}

// A failed ASSERT returns from this function only, so a caller's loop goes on to its next block.
void ExpectSameStreamAsReference(const Bytes& block) {
    const Bytes fast = Compress(block);
    const Bytes reference = CompressReference(block);
    ASSERT_EQ(fast, reference) << "block of " << block.size() << " bytes";
    LzEncoder encoder(static_cast<int32_t>(block.size()));
    ASSERT_EQ(PassOf(encoder, &LzEncoder::CompressAgain, block), reference)
        << "later pass, block of " << block.size() << " bytes";
    // Decoding one stream is enough, since all three are equal by here.
    const auto [result, restored] = Decompress(fast, static_cast<int32_t>(block.size()));
    ASSERT_EQ(result.damage, LzDamage::None);
    ASSERT_EQ(restored, block);
}
