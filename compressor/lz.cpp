#include "lz.h"

#include <array>
#include <cassert>
#include <vector>

namespace {

constexpr int32_t kWindowReach = 2047; // farthest distance a match may have
constexpr int32_t kLongestMatch = 32;
// The search limit while more than kLongestMatch bytes are left. One above the longest
// match, so that a candidate agreeing for 33 bytes or more is passed over rather than cut
// to 32: the archives depend on this choice.
constexpr int32_t kLimitBeyondLongest = kLongestMatch + 1;
constexpr int32_t kRingSize = 2048;

// Appends tokens to the output, opening a new group with its flag byte whenever the
// previous group holds eight tokens.
class TokenWriter {
  public:
    explicit TokenWriter(uint8_t* destination) : start_(destination), out_(destination) {}

    void BeginTokenGroupIfFull() {
        if (mask_ != 0)
            return;
        mask_ = 0x80;
        flagByte_ = out_;
        *out_++ = 0;
    }
    void Literal(uint8_t byte) {
        *out_++ = byte;
        mask_ >>= 1;
    }
    void Match(int32_t distance, int32_t length) {
        assert(distance >= 1 && distance <= kWindowReach);
        assert(length >= 2 && length <= kLongestMatch && length <= distance);
        const uint32_t word = (static_cast<uint32_t>(distance - 1) << 5) | (length - 1);
        *flagByte_ |= mask_;
        *out_++ = static_cast<uint8_t>(word & 0xFF);
        *out_++ = static_cast<uint8_t>(word >> 8);
        mask_ >>= 1;
    }
    int32_t Written() const { return static_cast<int32_t>(out_ - start_); }

  private:
    uint8_t* start_;
    uint8_t* out_;
    uint8_t* flagByte_ = nullptr;
    uint8_t mask_ = 0;
};

// The pass itself, with the match search as a parameter: every finder must make the
// same choice at every step, so the loop that turns choices into tokens exists once.
template <class Finder>
int32_t CompressWith(Finder& finder, uint8_t* destination, const uint8_t* source, int32_t length) {
    TokenWriter writer(destination);
    const uint8_t* windowStart = source;
    const uint8_t* current = source;
    int32_t left = length;
    while (left > 0) {
        writer.BeginTokenGroupIfFull();
        const int32_t limit = left <= kLongestMatch ? left : kLimitBeyondLongest;
        const LzMatch match = finder(windowStart, current, limit);
        if (match.position != nullptr && match.length >= 2) {
            writer.Match(static_cast<int32_t>(current - match.position), match.length);
            current += match.length;
            left -= match.length;
        } else {
            writer.Literal(*current);
            ++current;
            --left;
        }
        if (current - windowStart > kWindowReach)
            windowStart = current - kWindowReach;
    }
    return writer.Written();
}

} // namespace

LzMatch FindLongestMatch(const uint8_t* windowStart, const uint8_t* current, int32_t limit) {
    LzMatch best{nullptr, 0};
    for (const uint8_t* candidate = current - 1; candidate >= windowStart; --candidate) {
        int32_t agreeing = 0;
        while (agreeing < limit && candidate + agreeing < current &&
               candidate[agreeing] == current[agreeing])
            ++agreeing;
        if (agreeing < limit && agreeing > best.length)
            best = LzMatch{candidate, agreeing};
    }
    return best;
}

int32_t LzCompressReference(uint8_t* destination, const uint8_t* source, int32_t length) {
    return CompressWith(FindLongestMatch, destination, source, length);
}

// ---------------------------------------------------------------------------------------
// Production match finder.
//
// It returns what FindLongestMatch returns whenever that is a match of 2 bytes or more,
// and no match otherwise (LzCompress writes a literal for both). The differences are
// only in how candidates are reached:
//  - Every block position is kept in a hash chain keyed by the two bytes it begins with,
//    so only candidates that agree for at least 2 bytes are visited. A chain runs from
//    the nearest position to the farthest, which is the reference's order, so "nearest
//    among equals" is kept by replacing the choice only on a strictly longer agreement.
//  - A position is put in its chain only once both of its key bytes lie before the
//    current position; a candidate whose second byte is not before it could agree for
//    at most one byte anyway.
//  - The walk ends at the first position before the window start (chains only go
//    farther back), and as soon as the choice agrees for limit - 1 bytes, since nothing
//    below the limit can beat that.
//  - A candidate at distance D agrees for at most D bytes, so candidates no farther than
//    the current best length are skipped, and one that differs at the byte just past the
//    current best cannot beat it.
// ---------------------------------------------------------------------------------------
namespace {

class HashChainFinder {
  public:
    HashChainFinder(const uint8_t* source, int32_t length)
        : source_(source), hashShift_(HashShiftFor(length)), heads_(1u << (16 - hashShift_), -1) {}

    LzMatch operator()(const uint8_t* windowStart, const uint8_t* current, int32_t limit) {
        const int32_t here = static_cast<int32_t>(current - source_);
        while (nextToInsert_ + 1 < here)
            Insert(nextToInsert_++);
        if (limit < 3) // a match of 2 or more must stay below the limit
            return LzMatch{nullptr, 0};
        const int32_t lowest = static_cast<int32_t>(windowStart - source_);
        int32_t bestLength = 1;
        int32_t bestPosition = -1;
        for (int32_t candidate = heads_[Key(here)]; candidate >= lowest;
             candidate = previous_[candidate % kRingSize]) {
            const int32_t distance = here - candidate;
            if (distance <= bestLength || source_[candidate + bestLength] != current[bestLength])
                continue;
            const int32_t agreeing =
                Agreement(source_ + candidate, current, distance < limit ? distance : limit);
            if (agreeing < limit && agreeing > bestLength) {
                bestLength = agreeing;
                bestPosition = candidate;
                if (bestLength == limit - 1)
                    break;
            }
        }
        if (bestPosition < 0)
            return LzMatch{nullptr, 0};
        return LzMatch{source_ + bestPosition, bestLength};
    }

  private:
    // Blocks shorter than the full 16-bit key get a smaller table, so that setting it up
    // costs no more than the block; keys then share chains and the byte comparison sorts
    // them out. With a shift of 0 the key is exact.
    static int HashShiftFor(int32_t length) {
        int bits = 8;
        while (bits < 16 && (1 << bits) < length)
            ++bits;
        return 16 - bits;
    }
    uint32_t Key(int32_t position) const {
        const uint32_t pair = (uint32_t{source_[position]} << 8) | source_[position + 1];
        return ((pair * 40503u) & 0xFFFFu) >> hashShift_; // odd factor: a bijection mod 2^16
    }
    void Insert(int32_t position) {
        int32_t& head = heads_[Key(position)];
        previous_[position % kRingSize] = head;
        head = position;
    }
    // Counts agreeing bytes, at most `most`.
    static int32_t Agreement(const uint8_t* candidate, const uint8_t* current, int32_t most) {
        int32_t agreeing = 0;
        while (agreeing < most && candidate[agreeing] == current[agreeing])
            ++agreeing;
        return agreeing;
    }

    const uint8_t* source_;
    int hashShift_;
    std::vector<int32_t> heads_;
    // Link to the next farther position with the same key, indexed by position modulo the
    // ring size. A slot is reused only once its position has left the window.
    std::array<int32_t, kRingSize> previous_;
    int32_t nextToInsert_ = 0;
};

} // namespace

int32_t LzCompress(uint8_t* destination, const uint8_t* source, int32_t length) {
    if (length <= 0)
        return 0;
    HashChainFinder finder(source, length);
    return CompressWith(finder, destination, source, length);
}

// ---------------------------------------------------------------------------------------
// Decoder.
// ---------------------------------------------------------------------------------------
namespace {

// The most recent output, as the game's reader keeps it: matches are copied out of it
// whole before they are written back.
class OutputRing {
  public:
    void Put(uint8_t byte) {
        bytes_[writeIndex_] = byte;
        writeIndex_ = (writeIndex_ + 1) % kRingSize;
    }
    // Copies a match to `out` and back into the ring; all of it is read first.
    void RepeatMatch(int32_t distance, int32_t length, uint8_t* out) {
        std::array<uint8_t, kLongestMatch> scratch;
        const int32_t from = (writeIndex_ - distance + kRingSize) % kRingSize;
        for (int32_t i = 0; i < length; ++i)
            scratch[i] = bytes_[(from + i) % kRingSize];
        for (int32_t i = 0; i < length; ++i) {
            out[i] = scratch[i];
            Put(scratch[i]);
        }
    }

  private:
    std::array<uint8_t, kRingSize> bytes_{};
    int32_t writeIndex_ = 0;
};

} // namespace

LzDecodeResult LzDecompress(uint8_t* destination, int32_t room, const uint8_t* source,
                            int32_t length) {
    OutputRing ring;
    const uint8_t* in = source;
    const uint8_t* const end = source + (length > 0 ? length : 0);
    int32_t produced = 0;
    uint8_t flags = 0;
    uint8_t mask = 0;
    while (in < end) {
        if (mask == 0) {
            mask = 0x80;
            flags = *in++;
            if (in == end)
                return {produced, LzDamage::FlagByteAtEnd};
        }
        if (flags & mask) {
            if (end - in < 2)
                return {produced, LzDamage::CutMatch};
            const uint32_t word = in[0] | (uint32_t{in[1]} << 8);
            const int32_t matchLength = static_cast<int32_t>(word & 31) + 1;
            const int32_t distance = static_cast<int32_t>(word >> 5) + 1;
            if (distance > produced)
                return {produced, LzDamage::DistanceTooFar};
            if (matchLength > room - produced)
                return {produced, LzDamage::OutputPastRoom};
            ring.RepeatMatch(distance, matchLength, destination + produced);
            produced += matchLength;
            in += 2;
        } else {
            if (produced >= room)
                return {produced, LzDamage::OutputPastRoom};
            destination[produced++] = *in;
            ring.Put(*in++);
        }
        mask >>= 1;
    }
    return {produced, LzDamage::None};
}

const char* LzDamageText(LzDamage damage) {
    switch (damage) {
    case LzDamage::None:
        return "no damage";
    case LzDamage::FlagByteAtEnd:
        return "flag byte at the end of the stream";
    case LzDamage::CutMatch:
        return "match cut off by the end of the stream";
    case LzDamage::DistanceTooFar:
        return "match reaches back before the first byte";
    case LzDamage::OutputPastRoom:
        return "output longer than its room";
    }
    return "unknown damage";
}
