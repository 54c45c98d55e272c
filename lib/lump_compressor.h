// SPDX-License-Identifier: BSD-2-Clause
// The pass loop over the lumps of an archive, on a few threads: every thread compresses
// whole lumps with an encoder of its own, and the caller takes the results in directory
// order, so that what it writes does not depend on the threads.
#pragma once

#include "lump_input.h"
#include "lz_encoder.h"
#include "ordered_work.h"
#include "repeated_lumps.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The stored bytes of one lump: after as many passes as made it strictly smaller (one at
// most in fast mode), or the lump unchanged when the first pass would not.
struct StoredLump {
    const uint8_t* bytes;
    int32_t length;
};

// The stored bytes of a lump of `size` bytes (greater than 0) that are in `first`, made
// with `encoder`; `second` has the room of `first`, LzWorstCaseSize(size). The result
// lies in one of the two.
StoredLump RunPasses(LzEncoder& encoder, uint8_t* first, uint8_t* second, int32_t size, bool fast);

class LumpCompressor {
  public:
    // `threads` counts the caller's own thread, which compresses lumps while it waits:
    // 1 starts no thread at all. Lumps in work and results not yet taken hold at most
    // (threads + 2) times the largest lump; the results kept for lumps that repeat
    // (RepeatedLumps) hold at most RepeatedLumps::KeptBytes besides. May throw
    // std::bad_alloc.
    LumpCompressor(const LumpInput& input, bool fast, int threads);
    LumpCompressor(const LumpCompressor&) = delete;
    LumpCompressor& operator=(const LumpCompressor&) = delete;

    // The lump `index`, a lump with data, the first that is not yet taken; valid until
    // the next call. Returns false when its data could not be read; throws
    // std::bad_alloc when the memory for its work could not be had.
    bool Take(size_t index, StoredLump& stored);

  private:
    struct Job {
        std::unique_ptr<uint8_t[]> first;
        std::unique_ptr<uint8_t[]> second;
        StoredLump stored{nullptr, 0};
        bool readFailed = false;
    };

    int64_t Compress(size_t index, LzEncoder& encoder);
    StoredLump Store(size_t index, LzEncoder& encoder, uint8_t* first, uint8_t* second);

    const LumpInput& input_;
    bool fast_;
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<LzEncoder>> encoders_; // one per thread, the first the caller's
    RepeatedLumps repeats_;
    size_t taken_ = 0;                // the jobs before this one are released
    std::optional<OrderedWork> work_; // last: its threads use the members above
};
