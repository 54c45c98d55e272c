// SPDX-License-Identifier: BSD-2-Clause
#include "lz_encoder.h"

#include "lz_match_finder.h"
#include "lz_pass.h"

// Runs one encoding pass, either with the exhaustive search or with the match finder that an
// LzEncoder keeps from block to block. Every call on the finder begins its block anew, so calls on
// one encoder may come in any order.
int32_t LzCompressReference(uint8_t* destination, const uint8_t* source, int32_t length) {
    return CompressWith(FindLongestMatch, destination, source, length);
}

LzEncoder::LzEncoder(int32_t longestBlock) : finder_(longestBlock) {}

namespace {

int32_t PassWith(MatchFinder& finder, Chains chains, uint8_t* destination, const uint8_t* source,
                 int32_t length) {
    // The finder casts the length to unsigned for its stamp span, where a negative one would wrap.
    if (length <= 0) {
        return 0;
    }
    return finder.Pass(destination, source, length, chains);
}

} // namespace

int32_t LzEncoder::Compress(uint8_t* destination, const uint8_t* source, int32_t length) {
    return PassWith(finder_, Chains::All, destination, source, length);
}

int32_t LzEncoder::CompressAgain(uint8_t* destination, const uint8_t* source, int32_t length) {
    return PassWith(finder_, Chains::Short, destination, source, length);
}

bool LzEncoder::PassCannotShrink(const uint8_t* source, int32_t length) {
    // Without the length test an empty block would give true, as its bound of 0 is at most 0 + 7.
    return length > 0 && finder_.PassCannotShrink(source, length);
}

int32_t LzCompress(uint8_t* destination, const uint8_t* source, int32_t length) {
    return LzEncoder(length).Compress(destination, source, length);
}
