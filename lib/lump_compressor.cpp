// SPDX-License-Identifier: BSD-2-Clause
#include "lump_compressor.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <optional>
#include <utility>

namespace {

// Room for any pass over a lump of `size` bytes.
int64_t BufferRoom(int32_t size) {
    return LzWorstCaseSize(size);
}

int32_t LargestLump(const LumpInput& input) {
    int32_t largest = 0;
    for (size_t i = 0; i < input.count; ++i) {
        largest = std::max(largest, input.Size(i));
    }
    return largest;
}

std::vector<int32_t> SizesOf(const LumpInput& input) {
    std::vector<int32_t> sizes(input.count);
    for (size_t i = 0; i < input.count; ++i) {
        sizes[i] = input.Size(i);
    }
    return sizes;
}

} // namespace

// Passes alternate between the two buffers while each one makes the data strictly
// smaller (one pass at most in fast mode). A later pass that the encoder knows
// beforehand cannot shrink the data is not run; the first is run without asking, since
// a lump's own bytes are seldom beyond a pass and asking would cost more than it saves.
// Later passes search data that a pass has written, with the finder made for it.
StoredLump RunPasses(LzEncoder& encoder, uint8_t* first, uint8_t* second, int32_t size, bool fast) {
    uint8_t* current = first;
    uint8_t* other = second;
    int32_t length = size;
    for (bool firstPass = true; firstPass || !encoder.PassCannotShrink(current, length);
         firstPass = false) {
        const int32_t compressed = firstPass ? encoder.Compress(other, current, length)
                                             : encoder.CompressAgain(other, current, length);
        if (compressed >= length) {
            break;
        }
        std::swap(current, other);
        length = compressed;
        if (fast) {
            break;
        }
    }
    return {current, length};
}

LumpCompressor::LumpCompressor(const LumpInput& input, bool fast, int threads)
    : input_(input), fast_(fast), jobs_(input.count), repeats_(SizesOf(input)) {
    assert(threads >= 1 && threads <= LMPZ_THREADS_MAX);
    const int32_t largest = LargestLump(input);
    for (int i = 0; i < threads; ++i) {
        encoders_.push_back(std::make_unique<LzEncoder>(largest));
    }
    work_.emplace(
        input.count, threads, (int64_t{threads} + 2) * largest,
        [this](size_t index) {
            const int32_t size = input_.Size(index);
            return size > 0 ? 2 * BufferRoom(size) : 0;
        },
        [this](size_t index, int worker) { return Compress(index, *encoders_[worker]); });
}

bool LumpCompressor::Take(size_t index, StoredLump& stored) {
    // The lumps before this one are written: their buffers go before the budget that
    // counts them is given back.
    for (; taken_ < index; ++taken_) {
        jobs_[taken_] = Job();
    }
    work_->Take(index);
    stored = jobs_[index].stored;
    return !jobs_[index].readFailed;
}

// Runs on any thread, the job its own. Returns the bytes that the result still holds:
// the buffer that does not hold it goes at once.
int64_t LumpCompressor::Compress(size_t index, LzEncoder& encoder) {
    const int32_t size = input_.Size(index);
    if (size <= 0) {
        return 0;
    }
    Job& job = jobs_[index];
    const auto room = static_cast<size_t>(BufferRoom(size));
    job.first.reset(new uint8_t[room]);
    job.second.reset(new uint8_t[room]);
    job.readFailed = !input_.Read(index, job.first.get());
    if (job.readFailed) {
        job = Job{nullptr, nullptr, {nullptr, 0}, true};
        return 0;
    }
    job.stored = Store(index, encoder, job.first.get(), job.second.get());
    (job.stored.bytes == job.first.get() ? job.second : job.first).reset();
    return static_cast<int64_t>(room);
}

// The stored bytes of the lump read into `first`: those of a kept earlier lump with the
// same bytes, copied into `second`, or what the passes make of it.
StoredLump LumpCompressor::Store(size_t index, LzEncoder& encoder, uint8_t* first,
                                 uint8_t* second) {
    const int32_t size = input_.Size(index);
    const bool mayRepeat = repeats_.SizeOccursEarlier(index);
    const bool mayBeRepeated = repeats_.SizeOccursLater(index);
    if (!mayRepeat && !mayBeRepeated) {
        return RunPasses(encoder, first, second, size, fast_);
    }
    const RepeatedLumps::Key key = RepeatedLumps::KeyOf(first, size);
    if (mayRepeat) {
        const int32_t length = repeats_.CopyStored(key, first, second);
        if (length >= 0) {
            return {second, length};
        }
    }
    // The passes write over the lump's bytes. Keeping them is only a saving: without the
    // memory for a copy, the lump is compressed all the same.
    std::vector<uint8_t> lump;
    std::optional<RepeatedLumps::InWork> inWork;
    if (mayBeRepeated) {
        try {
            lump.assign(first, first + size);
            inWork.emplace(repeats_, key);
        } catch (const std::bad_alloc&) {
        }
    }
    const StoredLump stored = RunPasses(encoder, first, second, size, fast_);
    if (inWork) {
        repeats_.Keep(key, std::move(lump), stored.bytes, stored.length);
    }
    return stored;
}
