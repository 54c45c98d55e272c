// SPDX-License-Identifier: BSD-2-Clause
#include "lz_decoder.h"

#include "bit_scan.h"
#include "little_endian.h"
#include "lz_format.h"

#include <algorithm>
#include <array>
#include <cstring>

// ---------------------------------------------------------------------------------------
// Decoders.
//
// The reference keeps the window as the game's reader does, in a ring of 2048 bytes, and
// takes one byte at a time. The production decoder reads the window from the destination,
// which holds the whole output, and takes whole groups in a loop without checks while the
// stream and the room have a margin for the widest copies: a run of literals is one
// 8-byte copy, and a match no longer than its distance one 32-byte copy whose loads all
// come before its stores. Every other token (near the end of the stream or of the room, a
// damaged one, a match longer than its distance) goes through one checked step, which
// makes the reference's checks in the reference's order.
// On streams made to tell them apart, its time goes to the branch that ends a group's
// walk, whose count of matches varies from group to group, and to matches at short
// distances, which read bytes that are still being stored. Tried and left out, as they
// were slower on the stages of freedoom2.wad: a branch per token; the tokens of a group
// without branches (eight fixed steps from a table of the flag byte, or a 32-byte copy per
// token from the stream or the window); two groups a walk; matches copied 16 or 8 bytes
// wide; byte loops for short distances; a second loop without the distance check once
// 2048 bytes are produced.
// ---------------------------------------------------------------------------------------
namespace {

// The most recent output, as the game's reader keeps it: matches are copied out of it
// whole before they are written back.
class OutputRing {
  public:
    void Put(uint8_t byte) {
        bytes_[writeIndex_] = byte;
        writeIndex_ = (writeIndex_ + 1) % RingSize;
    }
    // Copies a match to `out` and back into the ring; all of it is read first.
    void RepeatMatch(int32_t distance, int32_t length, uint8_t* out) {
        std::array<uint8_t, LongestMatch> scratch;
        const int32_t from = (writeIndex_ - distance + RingSize) % RingSize;
        for (int32_t i = 0; i < length; ++i) {
            scratch[i] = bytes_[(from + i) % RingSize];
        }
        for (int32_t i = 0; i < length; ++i) {
            out[i] = scratch[i];
            Put(scratch[i]);
        }
    }

  private:
    std::array<uint8_t, RingSize> bytes_{};
    int32_t writeIndex_ = 0;
};

struct MatchWord {
    int32_t distance;
    int32_t length;
};

MatchWord ReadMatchWord(const uint8_t* in) {
    const uint32_t word = ReadLittleEndian16(in);
    return MatchWord{static_cast<int32_t>(word >> 5) + 1, static_cast<int32_t>(word & 31) + 1};
}

constexpr int32_t GroupTokens = 8;
// Literals are copied 8 at a time, from any point of a group up to its end.
constexpr int32_t LiteralCopy = 8;
// The stream bytes that the unchecked loop may read from a group's start: the group's flag
// byte, eight match words, and a copy of literals from the group's end.
constexpr int32_t GroupInputMargin = 1 + 2 * GroupTokens + LiteralCopy;
// The destination bytes that it may write: eight matches of the longest, each copied 32
// bytes wide, and a copy of literals after them.
constexpr int32_t GroupOutputMargin = GroupTokens * LongestMatch + LiteralCopy;

// A decoding in progress, with the state of LzDecodeState as pointers.
struct Cursor {
    const uint8_t* in;
    const uint8_t* end;
    uint8_t* destination;
    uint8_t* out;
    uint8_t* roomEnd;
    uint8_t flags;
    uint8_t mask;

    int32_t Produced() const { return static_cast<int32_t>(out - destination); }
};

// Appends a match whose bytes are all read before any is written, as from the ring:
// byte i repeats the byte `distance` before it while i < distance (the bytes before the
// match), and after that the ring's byte at its index, which was last written 2048 bytes
// before: 2048 + distance - i bytes before the end of the output as it stood, or 0 when
// the output was not that long yet.
void RepeatWholeMatch(uint8_t* out, int32_t produced, MatchWord match) {
    std::array<uint8_t, LongestMatch> scratch;
    for (int32_t i = 0; i < match.length; ++i) {
        const int32_t back =
            i < match.distance ? match.distance - i : RingSize + match.distance - i;
        scratch[i] = back <= produced ? out[-back] : 0;
    }
    std::memcpy(out, scratch.data(), static_cast<size_t>(match.length));
}

// One token with every check, in the reference's order. On damage the cursor stays at the
// damaged token: before the flag byte when that byte ends the stream, else at the token
// with its group's flags and mask.
LzDamage CheckedToken(Cursor& at) {
    if (at.mask == 0) {
        if (at.end - at.in < 2) {
            return LzDamage::FlagByteAtEnd;
        }
        at.flags = *at.in++;
        at.mask = 0x80;
    }
    if ((at.flags & at.mask) != 0) {
        if (at.end - at.in < 2) {
            return LzDamage::CutMatch;
        }
        const MatchWord match = ReadMatchWord(at.in);
        if (match.distance > at.Produced()) {
            return LzDamage::DistanceTooFar;
        }
        if (match.length > at.roomEnd - at.out) {
            return LzDamage::OutputPastRoom;
        }
        if (match.length <= match.distance) {
            std::memcpy(at.out, at.out - match.distance, static_cast<size_t>(match.length));
        } else {
            RepeatWholeMatch(at.out, at.Produced(), match);
        }
        at.out += match.length;
        at.in += 2;
    } else {
        if (at.out == at.roomEnd) {
            return LzDamage::OutputPastRoom;
        }
        *at.out++ = *at.in++;
    }
    at.mask >>= 1;
    return LzDamage::None;
}

// Copies 32 bytes, all of them loaded before any is stored: the first `length` are exact
// whenever length <= to - from, however the two spans overlap.
void CopyMatchWide(uint8_t* to, const uint8_t* from) {
    uint8_t bytes[LongestMatch];
    std::memcpy(bytes, from, sizeof bytes);
    std::memcpy(to, bytes, sizeof bytes);
}

// Whole groups without checks, from a group's start while the margins hold. The group's
// flag bits wait in the top byte of `pending`, above a stop bit: its leading zeros count
// the literals before the next match, or before the group's end when they reach the stop
// bit. A match that reaches back too far or is longer than its distance is left to
// CheckedToken, with the cursor at it.
void UncheckedGroups(Cursor& at) {
    const uint8_t* in = at.in;
    uint8_t* out = at.out;
    constexpr uint32_t Stop = 1u << 23;
    constexpr uint32_t GroupDone = Stop << GroupTokens;
    while (at.end - in >= GroupInputMargin && at.roomEnd - out >= GroupOutputMargin) {
        const uint8_t flags = *in++;
        uint32_t pending = uint32_t{flags} << 24 | Stop;
        for (;;) {
            const int literals = LeadingZeros32(pending);
            std::memcpy(out, in, LiteralCopy);
            out += literals;
            in += literals;
            pending <<= literals;
            if (pending == GroupDone) {
                break;
            }
            const MatchWord match = ReadMatchWord(in);
            if (match.length > match.distance || match.distance > out - at.destination) {
                at.flags = flags;
                at.mask = static_cast<uint8_t>(0x80 >> (TrailingZeros32(pending) - 23));
                at.in = in;
                at.out = out;
                return;
            }
            CopyMatchWide(out, out - match.distance);
            out += match.length;
            in += 2;
            pending <<= 1;
        }
    }
    at.in = in;
    at.out = out;
}

} // namespace

LzDamage LzDecodeOn(uint8_t* destination, int32_t room, const uint8_t* source, int32_t length,
                    LzDecodeState& state) {
    Cursor at{source + state.consumed,
              source + std::max(length, 0),
              destination,
              destination + state.produced,
              destination + std::max(room, state.produced),
              state.flags,
              state.mask};
    LzDamage damage = LzDamage::None;
    for (;;) {
        if (at.mask == 0) {
            UncheckedGroups(at);
        }
        if (at.in == at.end) {
            break;
        }
        damage = CheckedToken(at);
        if (damage != LzDamage::None) {
            break;
        }
    }
    state = LzDecodeState{static_cast<int32_t>(at.in - source), at.Produced(), at.flags, at.mask};
    return damage;
}

LzDecodeResult LzDecompress(uint8_t* destination, int32_t room, const uint8_t* source,
                            int32_t length) {
    LzDecodeState state;
    const LzDamage damage = LzDecodeOn(destination, room, source, length, state);
    return LzDecodeResult{state.produced, damage};
}

LzDecodeResult LzDecompressReference(uint8_t* destination, int32_t room, const uint8_t* source,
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
            if (in == end) {
                return {produced, LzDamage::FlagByteAtEnd};
            }
        }
        if (flags & mask) {
            if (end - in < 2) {
                return {produced, LzDamage::CutMatch};
            }
            const MatchWord match = ReadMatchWord(in);
            if (match.distance > produced) {
                return {produced, LzDamage::DistanceTooFar};
            }
            if (match.length > room - produced) {
                return {produced, LzDamage::OutputPastRoom};
            }
            ring.RepeatMatch(match.distance, match.length, destination + produced);
            produced += match.length;
            in += 2;
        } else {
            if (produced >= room) {
                return {produced, LzDamage::OutputPastRoom};
            }
            destination[produced++] = *in;
            ring.Put(*in++);
        }
        mask >>= 1;
    }
    return {produced, LzDamage::None};
}
