#include "lump_stages.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The first room that a growing stage is given; it doubles while the stream yields more.
constexpr int64_t kFirstStageRoom = 64 * 1024;
// A lump that Lumpress stored takes a handful of passes. Stages that grow by a little
// many times over are refused once the bytes decoded for the lump pass this many times
// the latest stage's length, plus an allowance for small lumps, so that the work stays
// bounded by what the stream really produces.
constexpr int64_t kDecodedPerStageByte = 8;
constexpr int64_t kDecodedAllowance = 256 * 1024;

bool StoredSizeFits(int32_t size, int32_t storedSize) {
    return size <= 0 ? storedSize == 0 : storedSize > 0 && storedSize <= size;
}

// A decoding that runs out of the lump's room has found a stage longer than the lump.
lmpz_error_code ErrorOf(LzDamage damage) {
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
            return ErrorOf(stage.damage);
        }
        if (stage.produced == size) {
            stages.Finish(size);
            return LMPZ_OK;
        }
        if (stage.produced <= length) {
            return LMPZ_ERROR_STAGE_SHORT;
        }
        decoded += stage.produced;
        if (decoded > kDecodedPerStageByte * stage.produced + kDecodedAllowance) {
            return LMPZ_ERROR_STAGES_SLOW;
        }
        source = stages.NextSource(stage.produced);
        length = stage.produced;
    }
}

// Every stage is decoded straight into the caller's buffer, since any of them may be the
// lump; one that is not is copied out to be the next one's source. Most lumps take one
// pass and are not copied at all, and the copies of the others, shorter than their lumps,
// cost about 1 % of the time on freedoom2.wad (bench/decode_bench.cpp measures them).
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

// Every stage is decoded into a vector whose room starts small and doubles while the
// stream yields more, and the decoding goes on where it stopped. Two vectors take turns
// as source and destination.
class StagesInGrowingVector {
  public:
    explicit StagesInGrowingVector(std::vector<uint8_t>& lump) : lump_(lump) {}

    void Unchanged(const uint8_t* stored, int32_t storedSize) {
        lump_.assign(stored, stored + storedSize);
    }
    LzDecodeResult Decode(const uint8_t* source, int32_t length, int32_t size) {
        int64_t room = std::min<int64_t>(size, std::max(2 * int64_t{length}, kFirstStageRoom));
        LzDecodeState state;
        for (;;) {
            if (next_.size() < static_cast<size_t>(room)) {
                next_.resize(static_cast<size_t>(room));
            }
            const LzDamage damage =
                LzDecodeOn(next_.data(), static_cast<int32_t>(room), source, length, state);
            if (damage != LzDamage::OutputPastRoom || room == size) {
                return LzDecodeResult{state.produced, damage};
            }
            room = std::min<int64_t>(size, 2 * room);
        }
    }
    const uint8_t* NextSource(int32_t /*produced*/) {
        source_.swap(next_);
        return source_.data();
    }
    void Finish(int32_t size) {
        next_.resize(static_cast<size_t>(size));
        lump_.swap(next_);
    }

  private:
    std::vector<uint8_t>& lump_;
    std::vector<uint8_t> source_;
    std::vector<uint8_t> next_;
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

lmpz_error_code RestoreLump(std::vector<uint8_t>& lump, int32_t size, const uint8_t* stored,
                            int32_t storedSize) {
    lmpz_error_code error = LMPZ_ERROR_MEMORY;
    try {
        StagesInGrowingVector stages(lump);
        error = RestoreStages(stages, size, stored, storedSize);
    } catch (const std::bad_alloc&) {
    }
    if (error != LMPZ_OK) {
        lump = std::vector<uint8_t>();
    }
    return error;
}
