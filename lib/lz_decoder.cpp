// SPDX-License-Identifier: BSD-2-Clause
#include "lz_decoder.h"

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
// stream and the room have a margin for the widest copies, and after that while a group's
// own reads and writes fit, which its flag byte and match lengths tell. A group there is
// eight fixed steps without a branch: each token is one copy, whose loads all come before
// its stores, from the stream for a literal (its first byte counts) or from the window
// for a match, placed and chosen by a table of the flag byte (each token's place in the
// stream and its length mask; the choice is a conditional move, or masks near the start).
// The copy is 16 bytes wide, or 32 in a group with a longer match. While fewer than 2048
// bytes are produced, a group whose match words may reach back before the output's start
// takes steps that also check each match's distance, and read a match that reaches too
// far from the stream instead. A group in which a match is longer than its distance, or
// reaches back too far, goes again, like the last tokens of the stream or of the room,
// through one checked step, which makes the reference's checks in the reference's order.
//
// A branch per token, or per run of literals, costs a misprediction whenever literals and
// matches alternate, which is most of the time in a lump; without branches a literal costs
// a step as a match does, and a match at a short distance waits for the bytes that the
// tokens before it are still storing. The choices come from a table, not from the flag
// byte's bits, so that no compiler can make branches of them again.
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
// Every token of the unchecked loop is one copy of this many bytes from the stream (a
// literal) or the window (a match), and a group whose matches are all no longer than the
// narrow copy takes the narrow one.
constexpr int32_t NarrowCopy = 16;
constexpr int32_t WideCopy = LongestMatch;
// The stream bytes that the unchecked loop may read from a group's start: the group's flag
// byte, eight match words, and a wide copy from the last token.
constexpr int32_t GroupInputMargin = 1 + 2 * GroupTokens + WideCopy;
// The destination bytes that it may write: eight matches of the longest, and a wide copy
// from the end of the last.
constexpr int32_t GroupOutputMargin = GroupTokens * LongestMatch + WideCopy;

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

// Copies `Width` bytes, all of them loaded before any is stored: the first `length` are
// exact whenever length <= to - from, however the two spans overlap.
template <int32_t Width> void CopyWhole(uint8_t* to, const uint8_t* from) {
    uint8_t bytes[Width];
    std::memcpy(bytes, from, sizeof bytes);
    std::memcpy(to, bytes, sizeof bytes);
}

// A match word from the stream, read as one load.
uintptr_t MatchWordAt(const uint8_t* in) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16_t word;
    std::memcpy(&word, in, sizeof word);
    return word;
#else
    return ReadLittleEndian16(in);
#endif
}

// The bytes of a group's tokens that can hold a match word: the first 16, which the tests
// of a whole group read at once, with marks from the flag byte's table.
constexpr int32_t MarkedTokenBytes = 2 * GroupTokens;
using TokenMarks = std::array<uint8_t, MarkedTokenBytes>;

// What the unchecked loop knows of a group from its flag byte alone: for each token, the
// bits of a match word that hold the length less one, for a match, or none, for a literal
// (32 bits wide, so that the compilers take it from the table with the instruction that
// applies it), and all ones for a match and 0 for a literal (a mask that takes a match's
// values or leaves a literal's, so that the compilers have no branch to make of it); and
// the bytes of its tokens (after the flag byte) that hold the low byte of a match word,
// marked with the bit of the length that is set from 17 bytes on, and with all the bits
// of the length; and those that hold the high byte, with all its bits but the lowest.
struct GroupShape {
    std::array<uint32_t, GroupTokens> lengthMasks;
    std::array<int8_t, GroupTokens> matchMasks;
    std::array<uint8_t, GroupTokens> offsets; // of each token, after the flag byte
    TokenMarks longMatchBits;
    TokenMarks lengthBits;
    TokenMarks farBits;
    uint8_t length; // of the tokens
};

constexpr std::array<GroupShape, 256> MakeGroupShapes() {
    std::array<GroupShape, 256> shapes{};
    for (int32_t flags = 0; flags < 256; ++flags) {
        int32_t offset = 0;
        for (int32_t token = 0; token < GroupTokens; ++token) {
            const bool isMatch = ((flags << token) & 0x80) != 0;
            shapes[flags].lengthMasks[token] = isMatch ? LongestMatch - 1 : 0;
            shapes[flags].matchMasks[token] = isMatch ? -1 : 0;
            shapes[flags].offsets[token] = static_cast<uint8_t>(offset);
            if (isMatch) {
                shapes[flags].longMatchBits[offset] = NarrowCopy;
                shapes[flags].lengthBits[offset] = LongestMatch - 1;
                shapes[flags].farBits[offset + 1] = 0xFE;
            }
            offset += isMatch ? 2 : 1;
        }
        shapes[flags].length = static_cast<uint8_t>(offset);
    }
    return shapes;
}

constexpr std::array<GroupShape, 256> GroupShapes = MakeGroupShapes();

// A 1 in every byte of a word, for working on its bytes at once.
constexpr uint64_t ByteOnes = 0x0101010101010101;

// The first 16 bytes of a group's tokens with the bits that `marks` keeps.
struct MarkedBytes {
    uint64_t low;
    uint64_t high;
};

MarkedBytes Marked(const uint8_t* tokens, const TokenMarks& marks) {
    uint64_t bytes[2];
    uint64_t kept[2];
    std::memcpy(bytes, tokens, sizeof bytes);
    std::memcpy(kept, marks.data(), sizeof kept);
    return MarkedBytes{bytes[0] & kept[0], bytes[1] & kept[1]};
}

// Whether a match of the group of `shape`, whose tokens begin at `tokens`, is longer than
// the narrow copy.
bool HasLongMatch(const GroupShape& shape, const uint8_t* tokens) {
    const MarkedBytes marked = Marked(tokens, shape.longMatchBits);
    return (marked.low | marked.high) != 0;
}

// The bytes that the group of `shape`, whose tokens begin at `tokens`, produces: one a
// token, and each match's length less one besides. The lengths are added up as bytes, by
// one multiplication, as their sum (at most 8 * 31) fits a byte.
intptr_t GroupOutputLength(const GroupShape& shape, const uint8_t* tokens) {
    const MarkedBytes marked = Marked(tokens, shape.lengthBits);
    const uint64_t lengths = marked.low + marked.high;
    return GroupTokens + static_cast<intptr_t>((lengths * ByteOnes) >> 56);
}

// Whether a match of the group of `shape`, whose tokens begin at `tokens`, may reach back
// before the output's start, `produced` bytes before the group. A match word's high byte
// h gives a distance of at most 8 * h + 8, so none can when every h / 2 is below
// produced / 16 (rounding down makes the test stricter, never looser). Both fit a byte's
// low 7 bits, so adding 128 - produced / 16 to every byte at once sets the top bit of
// those where h / 2 is that large or more, without a carry into the next byte.
bool MayReachBeforeStart(const GroupShape& shape, const uint8_t* tokens, intptr_t produced) {
    const MarkedBytes marked = Marked(tokens, shape.farBits);
    const uint64_t low = marked.low >> 1;
    const uint64_t high = marked.high >> 1;
    const uint64_t bias = (128 - static_cast<uint64_t>(produced) / 16) * ByteOnes;
    return (((low + bias) | (high + bias)) & (ByteOnes << 7)) != 0;
}

// Where the unchecked loop stands. `wrong` gathers, by or, numbers that are negative for a
// token that needs the checked step: a match longer than its distance, or reaching back
// before the output's start.
struct GroupCursor {
    const uint8_t* in;
    uint8_t* out;
    uintptr_t wrong;

    bool Wrong() const { return static_cast<intptr_t>(wrong) < 0; }
};

// Makes the compilers gather `wrong` token by token, as written: left to themselves, they
// keep a value of every token of the group until its end, more than the registers hold.
void KeepInRegister(uintptr_t& value) {
#if defined(__GNUC__)
    asm("" : "+r"(value));
#else
    (void)value;
#endif
}

// The mask of a number's sign: all ones when it is negative.
uintptr_t SignMask(uintptr_t number) {
    return static_cast<uintptr_t>(static_cast<intptr_t>(number) >> (sizeof number * 8 - 1));
}

// Token `token` of the group of `shape` without a branch: a literal is a copy from the
// stream whose first byte counts, a match a copy from the window. Near the start of the
// output, where a distance may reach back too far, such a match copies from the stream
// instead.
template <int32_t Width, bool NearStart>
[[gnu::always_inline]] inline void UncheckedToken(GroupCursor& at, const GroupShape& shape,
                                                  int32_t token, const uint8_t* destination) {
    const uint8_t* const in = at.in + shape.offsets[token];
    const uint32_t lengthMask = shape.lengthMasks[token];
    const uintptr_t word = MatchWordAt(in);
    const uintptr_t lengthLess1 = word & lengthMask;
    const uintptr_t distanceLess1 = word >> 5;
    at.wrong |= distanceLess1 - lengthLess1;
    // Both compilers make a conditional move of the plain choice, which keeps clang's steps
    // much shorter than the masks; where the distance is checked as well, gcc's steps run
    // faster with the masks.
    if constexpr (NearStart) {
        const auto isMatch = static_cast<uintptr_t>(intptr_t{shape.matchMasks[token]});
        const uintptr_t before = static_cast<uintptr_t>(at.out - destination) - distanceLess1 - 1;
        at.wrong |= before & isMatch;
        const uintptr_t fromWindow = isMatch & ~SignMask(before);
        const auto stream = reinterpret_cast<uintptr_t>(in);
        const uintptr_t window = reinterpret_cast<uintptr_t>(at.out) - distanceLess1 - 1;
        CopyWhole<Width>(
            at.out, reinterpret_cast<const uint8_t*>(stream + ((window - stream) & fromWindow)));
    } else {
        const uint8_t* const window = at.out - distanceLess1 - 1;
        CopyWhole<Width>(at.out, lengthMask != 0 ? window : in);
    }
    at.out += lengthLess1 + 1;
    KeepInRegister(at.wrong);
}

template <int32_t Width, bool NearStart>
[[gnu::always_inline]] inline void UncheckedTokens(GroupCursor& at, const GroupShape& shape,
                                                   const uint8_t* destination) {
#pragma GCC unroll 8
    for (int32_t token = 0; token < GroupTokens; ++token) {
        UncheckedToken<Width, NearStart>(at, shape, token, destination);
    }
    at.in += shape.length;
}

// The group at `group.in` without checks, with copies as wide as `wide` says. A group with
// a token that needs the checked step is left to CheckedToken whole, with the cursor at its
// first token (what was written for it is written again), and false is returned.
[[gnu::always_inline]] inline bool UncheckedGroup(Cursor& at, GroupCursor& group,
                                                  const GroupShape& shape, bool wide) {
    const uint8_t* const groupIn = group.in;
    uint8_t* const groupOut = group.out;
    ++group.in;
    const intptr_t produced = group.out - at.destination;
    if (produced < RingSize && MayReachBeforeStart(shape, group.in, produced)) {
        if (wide) {
            UncheckedTokens<WideCopy, true>(group, shape, at.destination);
        } else {
            UncheckedTokens<NarrowCopy, true>(group, shape, at.destination);
        }
    } else if (wide) {
        UncheckedTokens<WideCopy, false>(group, shape, at.destination);
    } else {
        UncheckedTokens<NarrowCopy, false>(group, shape, at.destination);
    }
    if (group.Wrong()) {
        at.in = groupIn + 1;
        at.out = groupOut;
        at.flags = *groupIn;
        at.mask = 0x80;
        return false;
    }
    return true;
}

// Whole groups without checks, from a group's start: while the stream and the room have
// the margins for any group, and then, near their ends, while a group reads and writes
// inside them, which its flag byte and its match lengths tell. Only the last group or two
// of a stream are left to the checked step.
void UncheckedGroups(Cursor& at) {
    GroupCursor group{at.in, at.out, 0};
    while (at.end - group.in >= GroupInputMargin && at.roomEnd - group.out >= GroupOutputMargin) {
        const GroupShape& shape = GroupShapes[*group.in];
        if (!UncheckedGroup(at, group, shape, HasLongMatch(shape, group.in + 1))) {
            return;
        }
    }
    while (at.end - group.in > MarkedTokenBytes) {
        const GroupShape& shape = GroupShapes[*group.in];
        const bool wide = HasLongMatch(shape, group.in + 1);
        const int32_t width = wide ? WideCopy : NarrowCopy;
        // A literal's copy reads `width` bytes from where the literal lies, and the last
        // token's copy writes `width` bytes from where its output begins.
        if (at.end - group.in < shape.length + width ||
            at.roomEnd - group.out < GroupOutputLength(shape, group.in + 1) + width - 1) {
            break;
        }
        if (!UncheckedGroup(at, group, shape, wide)) {
            return;
        }
    }
    at.in = group.in;
    at.out = group.out;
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
