// SPDX-License-Identifier: BSD-2-Clause
#include "lump_stages.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// The first room that a growing stage is given; it doubles while the stream yields more.
constexpr int64_t FirstStageRoom = int64_t{64} * 1024;
// A lump that Lumpress stored takes a handful of passes. Stages that grow by a little
// many times over are refused once the bytes decoded for the lump pass this many times
// the latest stage's length, plus an allowance for small lumps, so that the work stays
// bounded by what the stream really produces.
constexpr int64_t DecodedPerStageByte = 8;
constexpr int64_t DecodedAllowance = int64_t{256} * 1024;

bool StoredSizeFits(int32_t size, int32_t storedSize) {
    return size <= 0 ? storedSize == 0 : storedSize > 0 && storedSize <= size;
}

// Undoes the passes of a lump stage by stage, with every check; `Stages` says where the
// bytes go. Its Unchanged(stored, storedSize) takes a lump stored as it is; its
// Decode(source, length, size) decodes one stage in a room of at most `size` bytes, and
// the stage that it returns becomes the lump with Finish(size) or, when it is not the lump,
// the next stage's source with NextSource(produced).
template <class Stages>
lmpz_error_code RestoreStages(Stages& stages, int32_t size, const uint8_t* stored,
                              int32_t storedSize) {
    if (!StoredSizeFits(size, storedSize)) {
        return LMPZ_ERROR_STORED_SIZE;
    }
    if (storedSize == std::max(size, 0)) {
        stages.Unchanged(stored, storedSize);
        return LMPZ_OK;
    }
    const uint8_t* source = stored;
    int32_t length = storedSize;
    int64_t decoded = 0;
    for (;;) {
        const LzDecodeResult stage = stages.Decode(source, length, size);
        if (stage.damage != LzDamage::None) {
            return ErrorOfDamage(stage.damage);
        }
        if (stage.produced == size) {
            stages.Finish(size);
            return LMPZ_OK;
        }
        if (stage.produced <= length) {
            return LMPZ_ERROR_STAGE_SHORT;
        }
        decoded += stage.produced;
        if (decoded > DecodedPerStageByte * stage.produced + DecodedAllowance) {
            return LMPZ_ERROR_STAGES_SLOW;
        }
        source = stages.NextSource(stage.produced);
        length = stage.produced;
    }
}

// Every stage is decoded straight into the caller's buffer, since any of them may be the
// lump; one that is not is copied out to be the next one's source. Most lumps take one
// pass and are not copied at all, and the copies of the others are shorter than their
// lumps (bench/decode_bench.cpp measures what they cost).
class StagesInCallersBuffer {
  public:
    StagesInCallersBuffer(uint8_t* lump, LzDecoder decode) : lump_(lump), decode_(decode) {}

    void Unchanged(const uint8_t* stored, int32_t storedSize) {
        if (storedSize > 0) {
            std::memcpy(lump_, stored, static_cast<size_t>(storedSize));
        }
    }
    LzDecodeResult Decode(const uint8_t* source, int32_t length, int32_t size) {
        return decode_(lump_, size, source, length);
    }
    const uint8_t* NextSource(int32_t produced) {
        if (source_.capacity() < static_cast<size_t>(produced)) {
            source_ = std::vector<uint8_t>(); // the shorter copy goes before the longer comes
        }
        source_.assign(lump_, lump_ + produced);
        return source_.data();
    }
    void Finish(int32_t /*size*/) {}

  private:
    uint8_t* lump_;
    LzDecoder decode_;
    std::vector<uint8_t> source_;
};

// Bytes that a decoding fills itself: given no value first, since zeroing a room that
// the stage then writes over is work that restoring need not do.
class StageBuffer {
  public:
    uint8_t* Data() { return bytes_.get(); }
    int64_t Room() const { return room_; }
    // Gives a room of `room` bytes that keeps the first `kept` bytes.
    void Grow(int64_t room, int32_t kept) {
        std::unique_ptr<uint8_t[]> grown(new uint8_t[static_cast<size_t>(room)]);
        if (kept > 0) {
            std::memcpy(grown.get(), bytes_.get(), static_cast<size_t>(kept));
        }
        bytes_ = std::move(grown);
        room_ = room;
    }
    LumpBytes Take(int32_t size) {
        room_ = 0;
        return LumpBytes{std::move(bytes_), size};
    }
    void Swap(StageBuffer& other) {
        std::swap(bytes_, other.bytes_);
        std::swap(room_, other.room_);
    }

  private:
    std::unique_ptr<uint8_t[]> bytes_;
    int64_t room_ = 0;
};

// A stage takes at most this many bytes per byte of the stream it comes from: a group of
// a flag byte and eight match words (17 bytes) gives at most 8 * 32 = 256 bytes.
constexpr int64_t MostGrowth = 16;
// The first room of a stage: twice its stream, which holds a stage that a pass shrank to
// half or more at once, and keeps the memory of a stage that is not real near what it
// really decodes to.
constexpr int64_t FirstGrowth = 2;

// Every stage is decoded into a buffer whose room follows what the stream really gives:
// it starts at a few times the stream and doubles, up to the most that the stream can
// give or the lump's size, while the stream yields more, and the decoding goes on where
// it stopped. Two buffers take turns as source and destination.
class StagesInGrowingBuffers {
  public:
    explicit StagesInGrowingBuffers(LumpBytes& lump) : lump_(lump) {}

    void Unchanged(const uint8_t* stored, int32_t storedSize) {
        next_.Grow(storedSize, 0);
        if (storedSize > 0) {
            std::memcpy(next_.Data(), stored, static_cast<size_t>(storedSize));
        }
        Finish(storedSize);
    }
    LzDecodeResult Decode(const uint8_t* source, int32_t length, int32_t size) {
        const int64_t most = std::min<int64_t>(size, MostGrowth * length);
        int64_t room = std::min(most, std::max(FirstGrowth * length, FirstStageRoom));
        LzDecodeState state;
        for (;;) {
            if (next_.Room() < room) {
                next_.Grow(room, state.produced);
            }
            const LzDamage damage =
                LzDecodeOn(next_.Data(), static_cast<int32_t>(room), source, length, state);
            if (damage != LzDamage::OutputPastRoom || room == most) {
                return LzDecodeResult{state.produced, damage};
            }
            room = std::min(most, 2 * room);
        }
    }
    const uint8_t* NextSource(int32_t /*produced*/) {
        source_.Swap(next_);
        return source_.Data();
    }
    void Finish(int32_t size) { lump_ = next_.Take(size); }

  private:
    LumpBytes& lump_;
    StageBuffer source_;
    StageBuffer next_;
};

} // namespace

lmpz_error_code RestoreLumpInto(uint8_t* lump, int32_t size, const uint8_t* stored,
                                int32_t storedSize, LzDecoder decode) {
    try {
        StagesInCallersBuffer stages(lump, decode);
        return RestoreStages(stages, size, stored, storedSize);
    } catch (const std::bad_alloc&) {
        return LMPZ_ERROR_MEMORY;
    }
}

lmpz_error_code RestoreLump(LumpBytes& lump, int32_t size, const uint8_t* stored,
                            int32_t storedSize) {
    lmpz_error_code error = LMPZ_ERROR_MEMORY;
    try {
        StagesInGrowingBuffers stages(lump);
        error = RestoreStages(stages, size, stored, storedSize);
    } catch (const std::bad_alloc&) {
    }
    if (error != LMPZ_OK) {
        lump = LumpBytes();
    }
    return error;
}

lmpz_error_code ErrorOfDamage(LzDamage damage) {
    switch (damage) {
    case LzDamage::None:
        return LMPZ_OK;
    case LzDamage::FlagByteAtEnd:
        return LMPZ_ERROR_FLAG_BYTE_AT_END;
    case LzDamage::CutMatch:
        return LMPZ_ERROR_CUT_MATCH;
    case LzDamage::DistanceTooFar:
        return LMPZ_ERROR_DISTANCE;
    case LzDamage::OutputPastRoom:
        return LMPZ_ERROR_STAGE_TOO_LONG;
    }
    return LMPZ_ERROR_GENERIC;
}
