// SPDX-License-Identifier: BSD-2-Clause
// One pass of the codec each way over a block, and the check that the production finder
// writes the stream of the exhaustive search: shared by the codec's tests and by the
// slow ones that run on the optimised build.
#pragma once

#include "lz_decoder.h"
#include "lz_encoder.h"
#include "lz_vectors.h"

#include <cstdint>
#include <utility>

// One pass of LzCompress.
Bytes Compress(const Bytes& block);

// One pass of `encoder`, first (LzEncoder::Compress) or later (LzEncoder::CompressAgain).
Bytes PassOf(LzEncoder& encoder, int32_t (LzEncoder::*pass)(uint8_t*, const uint8_t*, int32_t),
             const Bytes& block);

// One pass of LzCompressReference, the exhaustive search.
Bytes CompressReference(const Bytes& block);

// Decodes into a destination of exactly `room` bytes, so that a write past it is caught.
std::pair<LzDecodeResult, Bytes> Decompress(const Bytes& stream, int32_t room,
                                            LzDecoder decoder = LzDecompress);

// The production finder must choose as the exhaustive one at every step, with all its
// chains and with those kept for later passes; equal streams show that, since every
// choice of a match is written into the stream. The block must also decode back.
void ExpectSameStreamAsReference(const Bytes& block);
