// SPDX-License-Identifier: BSD-2-Clause
#include "lz_match_finder.h"

#include "bit_scan.h"
#include "lz_format.h"
#include "lz_pass.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

LzMatch FindLongestMatch(const uint8_t* windowStart, const uint8_t* current, int32_t limit) {
    LzMatch best{nullptr, 0};
    for (const uint8_t* candidate = current - 1; candidate >= windowStart; --candidate) {
        int32_t agreeing = 0;
        while (agreeing < limit && candidate + agreeing < current &&
               candidate[agreeing] == current[agreeing]) {
            ++agreeing;
        }
        if (agreeing < limit && agreeing > best.length) {
            best = LzMatch{candidate, agreeing};
        }
    }
    return best;
}
// ---------------------------------------------------------------------------------------
// Production match finder.
//
// It returns what FindLongestMatch returns whenever that is a match of 2 bytes or more,
// and no match otherwise (LzCompress writes a literal for both). Only the way to the
// candidates differs:
//  - Earlier positions are kept in hash chains, keyed by the first two, three and four
//    bytes that a position begins with. A chain runs from the nearest position to the
//    farthest, which is the reference's order, so "nearest among equals" holds as long
//    as a choice is replaced only by a strictly longer agreement.
//  - Positions are linked a stretch ahead of the searches, in one tight loop: each to
//    the nearest earlier position with the same key. A search starts from the current
//    position's own links, so it sees earlier positions only, and candidates nearer than
//    their key's length are in the chains too (they agree for their distance at most).
//    The positions up to the longest match ahead are always linked, for the walk below.
//  - A position whose first two bytes occur nowhere in the window is a literal at once.
//    Otherwise the three-byte chain is walked to the nearest agreement of 3 or more below
//    the limit. Once there is a choice, only candidates that share at least one byte more
//    with the current position can beat it, and so does the choice itself. A choice of 3
//    bytes walks the four-byte chain of the current position, past the ones the walk has
//    seen. A longer one walks two chains in step, as a candidate that beats it lies in
//    both: the four-byte chain from the choice on, and the chain of the four bytes that
//    end just past the choice, which begin that many bytes further on. The walk is over
//    when either chain leaves the window, so it costs twice the shorter of the two: in
//    records that share their first bytes, or at the end of a run, one chain is long and
//    the other short. Blocks that a pass has written keep only the two- and three-byte
//    chains, and the walk goes on along the latter. Only if there is no choice is the
//    two-byte chain walked, for the nearest candidate that agrees for exactly 2: any
//    candidate that agrees further has just been seen to reach the limit, and is passed
//    over as the reference passes it over.
//  - A walk ends at the first position before the window start (chains only go farther
//    back), and as soon as the choice agrees for limit - 1 bytes, which nothing below the
//    limit can beat. A candidate is looked at closely only if it agrees in the four bytes
//    that end just past the choice's length (and, from the second chain, in its first
//    four), and only then is its distance checked.
// Tried and left out, as they cost more than they saved: chains of 5, 6, 8, 12 or 16
// bytes; passing over runs of one byte value at once (their positions fill the chains of
// data such as REJECT lumps); scanning the rest of the window sixteen positions at a time
// once a walk grows long (in repetitive data too many positions pass the filters);
// keeping four links a position; and answering at once where the 32 bytes ahead repeat
// the 32 before (long runs are rare in WADs).
// ---------------------------------------------------------------------------------------
namespace {

// The bytes at `at` as one little-endian number, the first byte lowest: one load on the
// machines this runs on. Four bytes are the longest key; agreements are counted eight
// bytes at a time.
template <class Word> Word LittleEndianAt(const uint8_t* at) {
    Word word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < sizeof word; ++i) {
        word |= Word{at[i]} << (8 * i);
    }
#else
    std::memcpy(&word, at, sizeof word);
#endif
    return word;
}

uint32_t FourBytesAt(const uint8_t* at) {
    return LittleEndianAt<uint32_t>(at);
}
uint64_t EightBytesAt(const uint8_t* at) {
    return LittleEndianAt<uint64_t>(at);
}

// The four bytes at `here` in little-endian order, zeros past the end of the block.
uint32_t BytesAt(const uint8_t* source, int32_t here, int32_t length) {
    if (here + 4 <= length) {
        return FourBytesAt(source + here);
    }
    uint32_t bytes = 0;
    for (int32_t i = 0; here + i < length; ++i) {
        bytes |= uint32_t{source[here + i]} << (8 * i);
    }
    return bytes;
}

// Links are kept for the window and for a stretch of positions ahead of the current one,
// which are linked in one run rather than one search at a time.
constexpr int32_t LinkRing = 4096;
constexpr int32_t LinkedAhead = LinkRing - RingSize;
// The longest key.
constexpr int32_t LongestKey = 4;

// A position as the tables keep it. A type of its own: it cannot be taken for a position
// by mistake, and the compiler knows that storing one changes no other member, which
// keeps the members of the loops below in registers.
enum class Stamp : uint32_t {};

// Chains of the positions that begin with the same `keyBytes` bytes. Two bytes index the
// heads directly; longer keys are hashed into `hashBits` bits, so that a chain may
// also hold positions of other keys (walkers compare the bytes themselves). Positions are
// kept as stamps (see HashChainFinder::BeginBlock) and links as a ring over the window
// and the positions linked ahead.
template <int keyBytes, bool keepsSecondLinks = false> class PositionChains {
    static_assert(keyBytes >= 2 && keyBytes <= LongestKey, "keys of two to four bytes");

  public:
    static constexpr bool KeepsSecondLinks = keepsSecondLinks;

    explicit PositionChains(int hashBits)
        : hashShift_(32 - hashBits), heads_(size_t{1} << (keyBytes == 2 ? 16 : hashBits), Entry{}) {
    }

    // The key of the first keyBytes of `bytes`, which hold bytes from the lowest on,
    // little-endian.
    uint32_t KeyOf(uint32_t bytes) const {
        if (keyBytes == 2) {
            return bytes & 0xFFFF;
        }
        if (keyBytes == 3) {
            bytes &= 0xFFFFFF;
        }
        return (bytes * 2654435761u) >> hashShift_;
    }
    // Makes the position the nearest of its key's chain, linked to the farther ones.
    void Insert(Stamp stamp, uint32_t key) {
        static_assert(!keepsSecondLinks, "chains with second links");
        Stamp& head = heads_[key];
        links_[SlotOf(stamp)] = head;
        head = stamp;
    }
    // The same, and the position's second link too, for chains that are walked far. A
    // head holds its own link beside it, so that no load waits for another.
    void InsertWithSecond(Stamp stamp, uint32_t key) {
        static_assert(keepsSecondLinks, "chains without second links");
        Entry& head = heads_[key];
        links_[SlotOf(stamp)] = head;
        head = Entry{stamp, head.nearest};
    }
    // The same without the link: for a block that is only counted, never walked.
    void SetHead(Stamp stamp, uint32_t key) { heads_[key] = stamp; }
    Stamp Head(uint32_t key) const { return heads_[key]; }
    // The stamp of the next farther position of the same chain; valid while the stamp's
    // position is in the window, since a slot is reused only once its position has left
    // it (stamps are their positions' slots, see HashChainFinder::BeginBlock).
    Stamp Link(Stamp stamp) const {
        if constexpr (keepsSecondLinks) {
            return links_[SlotOf(stamp)].nearest;
        } else {
            return links_[SlotOf(stamp)];
        }
    }
    // The link of the link, kept by InsertWithSecond.
    Stamp SecondLink(Stamp stamp) const {
        static_assert(keepsSecondLinks, "chains without second links");
        return links_[SlotOf(stamp)].second;
    }
    void Clear() { std::fill(heads_.begin(), heads_.end(), Entry{}); }

  private:
    struct TwoLinks {
        Stamp nearest;
        Stamp second;
    };
    // What a head and an entry of the ring hold: the nearest position, and the one after
    // it where the chain keeps second links.
    using Entry = std::conditional_t<keepsSecondLinks, TwoLinks, Stamp>;
    static uint32_t SlotOf(Stamp stamp) { return static_cast<uint32_t>(stamp) & (LinkRing - 1); }

    int hashShift_;
    std::vector<Entry> heads_;
    std::array<Entry, LinkRing> links_;
};

// Counts agreeing bytes, at most `most`, eight at a time while it can.
int32_t Agreement(const uint8_t* candidate, const uint8_t* current, int32_t most) {
    int32_t agreeing = 0;
    for (; agreeing + 8 <= most; agreeing += 8) {
        const uint64_t differing =
            EightBytesAt(candidate + agreeing) ^ EightBytesAt(current + agreeing);
        if (differing != 0) {
            // The first byte is the lowest, so the lowest differing bit lies in the first
            // differing byte.
            return agreeing + TrailingZeros64(differing) / 8;
        }
    }
    while (agreeing < most && candidate[agreeing] == current[agreeing]) {
        ++agreeing;
    }
    return agreeing;
}

// Hashed tables of up to 2^14 heads, smaller for short blocks so that setting them up
// costs no more than the blocks themselves. A window holds at most 2047 positions, and
// larger tables bought no speed: an encoder stays near 512 KiB, which matters as every
// thread has one. The three-byte table serves the shrink test too, whose bound grows
// with its collisions; fewer heads for the four-byte one cost time, as the long walks
// go along its chains.
int HashBitsFor(int32_t longestBlock) {
    int bits = 8;
    while (bits < 14 && (int32_t{1} << bits) < longestBlock) {
        ++bits;
    }
    return bits;
}

class HashChainFinder {
  public:
    explicit HashChainFinder(int hashBits)
        : pairs_(hashBits), triples_(hashBits), quads_(hashBits) {}

    // The tables serve block after block without being cleared: a position is stored as
    // a stamp, the block's base plus the position, and stamps below the base belong to
    // earlier blocks, which lie more than the window's reach below it. Bases are
    // multiples of the link ring, so that a stamp is also its position's slot there.
    void BeginBlock(const uint8_t* source, int32_t length, Chains chains = Chains::All) {
        const uint32_t span = static_cast<uint32_t>(length) + RingSize + LinkRing;
        if (UINT32_MAX - nextBase_ <= span) {
            pairs_.Clear();
            triples_.Clear();
            quads_.Clear();
            nextBase_ = LinkRing; // the empty stamp 0 lies out of reach
        }
        source_ = source;
        length_ = length;
        base_ = nextBase_;
        stampZeroAddress_ = reinterpret_cast<uintptr_t>(source) - base_;
        nextBase_ = (nextBase_ + span) & ~uint32_t{LinkRing - 1};
        linkedUpTo_ = 0;
        chains_ = chains;
    }

    LzMatch operator()([[maybe_unused]] const uint8_t* windowStart, const uint8_t* current,
                       int32_t limit) {
        const auto here = static_cast<int32_t>(current - source_);
        if (here + LimitBeyondLongest > linkedUpTo_ && linkedUpTo_ < length_) {
            LinkAhead(here);
        }
        if (limit < 3) { // a match of 2 or more must stay below the limit
            return LzMatch{nullptr, 0};
        }
        // The window starts WindowReach bytes back, or at the block's start: the same as
        // `windowStart`, computed here without the caller's branch.
        assert(windowStart == source_ + std::max(here - WindowReach, 0));
        const Search search{current, StampOf(here), StampOf(std::max(here - WindowReach, 0)),
                            limit};
        // Nothing agrees for 2 bytes or more unless the first two recur in the window:
        // one load and one branch for most positions of data that does not compress.
        const Stamp nearestPair = pairs_.Link(search.here);
        if (nearestPair < search.lowest) {
            return LzMatch{nullptr, 0};
        }
        const Choice choice = LongestOfThreeOrMore(search);
        if (choice.stamp != Stamp{}) {
            return LzMatch{BytesOf(choice.stamp), choice.length};
        }
        return NearestOfExactlyTwo(search, nearestPair);
    }

    // The chains' heads serve the counts: a head is the nearest earlier position with
    // the same key. Counting occurrences 1 byte back as well (which only runs of one value
    // have) and heads of other keys (three bytes are hashed) can only make the counts
    // larger, which keeps the answer on the safe side, and saves holding every position
    // back from its chain until it is far enough. A position counts its three bytes only
    // where its first two recur, as they must. The block's chains are left unlinked: a
    // pass begins anew.
    bool PassCannotShrink(const uint8_t* source, int32_t length) {
        BeginBlock(source, length);
        // A pass cannot shrink the block while the bound stays at most this.
        const uint32_t most = static_cast<uint32_t>(length) + 7;
        uint32_t bound = 0; // at least 8 * R3 + R2 over the positions seen so far
        // Counting without a branch per position: whether two bytes recur is as good as
        // random on data that has been through a pass.
        const auto count = [&](int32_t here, uint32_t bytes, bool threeLeft) {
            const Stamp stamp = StampOf(here);
            const uint32_t pairKey = pairs_.KeyOf(bytes);
            const uint32_t tripleKey = triples_.KeyOf(bytes);
            const uint32_t pairRecurs = RecursWithinReach(pairs_.Head(pairKey), here);
            const uint32_t tripleRecurs =
                threeLeft & RecursWithinReach(triples_.Head(tripleKey), here);
            pairs_.SetHead(stamp, pairKey);
            triples_.SetHead(stamp, tripleKey);
            bound += pairRecurs * (1 + 8 * tripleRecurs);
        };
        // The bound only grows: looking at it once every eight positions changes no
        // answer, and saves most of the looks.
        constexpr int32_t CountedBetweenLooks = 8;
        int32_t here = 0;
        for (; here + CountedBetweenLooks + 3 <= length; here += CountedBetweenLooks) {
            for (int32_t i = 0; i < CountedBetweenLooks; ++i) {
                count(here + i, FourBytesAt(source + here + i), true);
            }
            if (bound > most) {
                return false;
            }
        }
        for (; here + 1 < length; ++here) {
            count(here, BytesAt(source, here, length), here + 2 < length);
        }
        return bound <= most;
    }

  private:
    // One match search: candidates lie from `lowest` to just before `here`.
    struct Search {
        const uint8_t* current;
        Stamp here;
        Stamp lowest;
        int32_t limit;
    };
    struct Choice {
        int32_t length = 2;
        Stamp stamp{}; // none yet
    };

    Stamp StampOf(int32_t position) const { return Stamp{base_ + static_cast<uint32_t>(position)}; }
    // The address of a stamp's bytes, from the address that stamp 0 would have: one
    // addition, in integers, as that address lies outside the block.
    const uint8_t* BytesOf(Stamp stamp) const {
        return reinterpret_cast<const uint8_t*>(stampZeroAddress_ + static_cast<uint32_t>(stamp));
    }
    static uint32_t Distance(Stamp from, Stamp to) {
        return static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
    }
    // Whether the stamp's position lies from 1 to WindowReach bytes before `here`.
    bool RecursWithinReach(Stamp stamp, int32_t here) const {
        return Distance(stamp, StampOf(here)) - 1 <= uint32_t{WindowReach} - 1;
    }

    // Links the positions from `position` to `end`, which have every key's bytes in the
    // block, into the two- and three-byte chains, and into the four-byte one if
    // `withQuads`; returns the position after the last one linked.
    template <bool withQuads> int32_t LinkAllKeys(int32_t position, int32_t end) {
        for (; position < end; ++position) {
            const uint32_t bytes = FourBytesAt(source_ + position);
            const Stamp stamp = StampOf(position);
            pairs_.Insert(stamp, pairs_.KeyOf(bytes));
            triples_.Insert(stamp, triples_.KeyOf(bytes));
            if constexpr (withQuads) {
                quads_.InsertWithSecond(stamp, quads_.KeyOf(bytes));
            }
        }
        return position;
    }

    // Links the positions from the last one linked to a stretch ahead of `here`, each to
    // the nearest earlier one with the same key. A position joins the chains whose key
    // bytes lie in the block. The links of the window's positions stay in the ring.
    void LinkAhead(int32_t here) {
        const int32_t end = std::min(length_, here + LinkedAhead);
        const int32_t allKeys = std::min(end, length_ - (LongestKey - 1));
        int32_t position = chains_ == Chains::All ? LinkAllKeys<true>(linkedUpTo_, allKeys)
                                                  : LinkAllKeys<false>(linkedUpTo_, allKeys);
        for (; position < end; ++position) {
            const uint32_t bytes = BytesAt(source_, position, length_);
            const Stamp stamp = StampOf(position);
            const int32_t left = length_ - position;
            if (left >= 2) {
                pairs_.Insert(stamp, pairs_.KeyOf(bytes));
            }
            if (left >= 3) {
                triples_.Insert(stamp, triples_.KeyOf(bytes));
            }
        }
        linkedUpTo_ = end;
    }

    // The agreement of a candidate that passed a walk's filter, or 0 when it cannot beat
    // the choice: too near to agree for longer, or agreeing up to the limit.
    int32_t LongerAgreement(Stamp candidate, const uint8_t* bytes, const Search& search,
                            int32_t choiceLength) const {
        const uint32_t distance = Distance(candidate, search.here);
        if (distance <= static_cast<uint32_t>(choiceLength)) {
            return 0;
        }
        const int32_t most = distance < static_cast<uint32_t>(search.limit)
                                 ? static_cast<int32_t>(distance)
                                 : search.limit;
        const int32_t agreeing = Agreement(bytes, search.current, most);
        return agreeing < search.limit && agreeing > choiceLength ? agreeing : 0;
    }

    // The nearest candidate that agrees for 3 bytes or more below the limit, if any. The
    // three-byte key is hashed: the filter compares the bytes themselves.
    Choice NearestOfThreeOrMore(const Search& search) const {
        const uint8_t* current = search.current;
        // Four bytes are read where the block has them.
        const uint32_t firstThree = search.limit > 3
                                        ? FourBytesAt(current) & 0xFFFFFF
                                        : current[0] | current[1] << 8 | current[2] << 16;
        for (Stamp candidate = triples_.Link(search.here); candidate >= search.lowest;
             candidate = triples_.Link(candidate)) {
            // A candidate lies before the current position, which has 3 bytes left.
            const uint8_t* bytes = BytesOf(candidate);
            if ((FourBytesAt(bytes) & 0xFFFFFF) != firstThree) {
                continue;
            }
            const int32_t agreeing = LongerAgreement(candidate, bytes, search, 2);
            if (agreeing != 0) {
                return Choice{agreeing, candidate};
            }
        }
        return Choice{};
    }

    // Walks a chain from `candidate` on, taking every candidate that agrees for longer
    // than the choice; true when the walk is over (it left the window, or the choice
    // agrees for limit - 1 bytes), false when the choice agrees for `leaveAt` bytes or
    // more and the walk goes on in the chain of that many. The filter compares the four
    // bytes that end just past the choice's length: a candidate that is to agree for
    // longer agrees there, and it lies before the current position, which has that many
    // bytes left.
    template <class Chain>
    bool WalkForLonger(const Chain& chain, Stamp candidate, const Search& search, int32_t leaveAt,
                       Choice& choice) const {
        uint32_t around = FourBytesAt(search.current + choice.length - 3);
        enum class Next { GoOn, WalkOver, Leave };
        const auto look = [&](Stamp candidate) {
            const uint8_t* bytes = BytesOf(candidate);
            if (FourBytesAt(bytes + choice.length - 3) != around) {
                return Next::GoOn;
            }
            const int32_t agreeing = LongerAgreement(candidate, bytes, search, choice.length);
            if (agreeing == 0) {
                return Next::GoOn;
            }
            choice = Choice{agreeing, candidate};
            if (agreeing == search.limit - 1) {
                return Next::WalkOver;
            }
            if (agreeing >= leaveAt) {
                return Next::Leave;
            }
            around = FourBytesAt(search.current + agreeing - 3);
            return Next::GoOn;
        };
        if constexpr (Chain::KeepsSecondLinks) {
            // Two candidates a step: both links are loaded at once, which halves the chain
            // of loads that each wait for the one before, and that chain is what long
            // walks spend their time on.
            while (candidate >= search.lowest) {
                const Stamp next = chain.Link(candidate);
                const Stamp afterNext = chain.SecondLink(candidate);
                Next step = look(candidate);
                if (step != Next::GoOn) {
                    return step == Next::WalkOver;
                }
                if (next < search.lowest) {
                    return true;
                }
                step = look(next);
                if (step != Next::GoOn) {
                    return step == Next::WalkOver;
                }
                candidate = afterNext;
            }
        } else {
            for (; candidate >= search.lowest; candidate = chain.Link(candidate)) {
                const Next step = look(candidate);
                if (step != Next::GoOn) {
                    return step == Next::WalkOver;
                }
            }
        }
        return true;
    }

    Choice LongestOfThreeOrMore(const Search& search) const {
        Choice choice = NearestOfThreeOrMore(search);
        if (choice.stamp == Stamp{} || choice.length == search.limit - 1) {
            return choice;
        }
        // Farther candidates beat the choice only by sharing at least choice.length + 1
        // bytes with the current position, as the choice does: they lie in its three- or
        // four-byte chain, farther on. A choice of 3 bytes needs the four-byte chain walked
        // from the current position, past the ones the walk has seen.
        if (chains_ == Chains::Short) {
            WalkForLonger(triples_, triples_.Link(choice.stamp), search, LimitBeyondLongest,
                          choice);
            return choice;
        }
        if (choice.length < LongestKey) {
            Stamp candidate = quads_.Link(search.here);
            while (candidate >= choice.stamp) {
                candidate = quads_.Link(candidate);
            }
            if (WalkForLonger(quads_, candidate, search, LongestKey, choice)) {
                return choice;
            }
        }
        WalkTwoChains(search, choice);
        return choice;
    }

    // A walk along the four-byte chain that knows the position after the one it looks at:
    // an entry holds a position's link and its link's link, so each step loads from the
    // position before, and the loads of two steps overlap rather than wait one for the
    // other, which is what long walks spend their time on.
    struct QuadWalk {
        Stamp at;   // the position that the walk looks at next
        Stamp then; // the one after it
    };
    // The walk from the position after `position`, which lies in the window or is linked
    // ahead.
    QuadWalk QuadWalkAfter(Stamp position) const {
        return QuadWalk{quads_.Link(position), quads_.SecondLink(position)};
    }
    // One step, from a position in the window.
    void Step(QuadWalk& walk) const {
        const Stamp afterThen = quads_.SecondLink(walk.at);
        walk.at = walk.then;
        walk.then = afterThen;
    }

    // The chain of the four bytes that end just past a choice's length, as the current
    // position's own bytes there link into it: its positions lie `shift` bytes past the
    // candidates they stand for. Those positions are linked, as they lie less than the
    // longest match ahead.
    struct ShiftedChain {
        uint32_t shift;
        uint32_t around; // the four bytes that end just past the choice
        QuadWalk walk;
        Stamp lowest; // the window start, shifted
    };
    ShiftedChain ShiftedChainFor(const Search& search, const Choice& choice) const {
        const auto shift = static_cast<uint32_t>(choice.length - 3);
        return ShiftedChain{shift, FourBytesAt(search.current + shift),
                            QuadWalkAfter(Stamp{static_cast<uint32_t>(search.here) + shift}),
                            Stamp{static_cast<uint32_t>(search.lowest) + shift}};
    }

    // For a choice of 4 bytes or more, the two chains that hold every candidate that can
    // beat it are walked in step, one position each: the four-byte chain from the choice
    // on, and the shifted chain. Once either leaves the window, every candidate has been
    // seen. A new choice begins the shifted chain anew for its length; one that the
    // shifted chain finds moves the walk of the other to it, since the positions of the
    // four-byte chain in between agree for no longer than the choice that it replaces
    // (they would be in the shifted chain, nearer).
    void WalkTwoChains(const Search& search, Choice& choice) const {
        const uint32_t firstFour = FourBytesAt(search.current);
        QuadWalk candidates = QuadWalkAfter(choice.stamp);
        ShiftedChain shifted = ShiftedChainFor(search, choice);
        const auto takeIfLonger = [&](Stamp taken, const uint8_t* bytes) {
            const int32_t agreeing = LongerAgreement(taken, bytes, search, choice.length);
            if (agreeing == 0) {
                return false;
            }
            choice = Choice{agreeing, taken};
            shifted = ShiftedChainFor(search, choice);
            return true;
        };
        while (candidates.at >= search.lowest && shifted.walk.at >= shifted.lowest &&
               choice.length < search.limit - 1) {
            const Stamp candidate = candidates.at;
            const uint8_t* bytes = BytesOf(candidate);
            const bool taken = FourBytesAt(bytes + shifted.shift) == shifted.around &&
                               takeIfLonger(candidate, bytes);
            Step(candidates);
            if (taken) {
                continue;
            }
            const Stamp other{static_cast<uint32_t>(shifted.walk.at) - shifted.shift};
            const uint8_t* otherBytes = BytesOf(other);
            if (FourBytesAt(otherBytes + shifted.shift) == shifted.around &&
                FourBytesAt(otherBytes) == firstFour && takeIfLonger(other, otherBytes)) {
                candidates = QuadWalkAfter(other);
                continue;
            }
            Step(shifted.walk);
        }
    }

    // Called when no candidate agrees for 3 bytes or more below the limit (the limit is at
    // least 3 here, so an agreement of exactly 2 is below it). The two-byte key is exact;
    // a candidate 1 byte back agrees for 1 byte, and one 2 bytes back for 2 whatever
    // follows.
    LzMatch NearestOfExactlyTwo(const Search& search, Stamp nearestPair) const {
        for (Stamp candidate = nearestPair; candidate >= search.lowest;
             candidate = pairs_.Link(candidate)) {
            const uint32_t distance = Distance(candidate, search.here);
            const uint8_t* bytes = BytesOf(candidate);
            if (distance == 2 || (distance > 2 && bytes[2] != search.current[2])) {
                return LzMatch{bytes, 2};
            }
        }
        return LzMatch{nullptr, 0};
    }

    const uint8_t* source_ = nullptr;
    uint32_t base_ = LinkRing;
    uintptr_t stampZeroAddress_ = 0;
    uint32_t nextBase_ = LinkRing;
    int32_t length_ = 0;
    int32_t linkedUpTo_ = 0; // positions below it are in their chains
    Chains chains_ = Chains::All;
    PositionChains<2> pairs_;
    PositionChains<3> triples_;
    PositionChains<LongestKey, true> quads_;
};

} // namespace

struct MatchFinder::HashChains : HashChainFinder {
    using HashChainFinder::HashChainFinder;
};

MatchFinder::MatchFinder(int32_t longestBlock)
    : hashChains_(std::make_unique<HashChains>(HashBitsFor(longestBlock))) {}

MatchFinder::~MatchFinder() = default;

int32_t MatchFinder::Pass(uint8_t* destination, const uint8_t* source, int32_t length,
                          Chains chains) {
    hashChains_->BeginBlock(source, length, chains);
    return CompressWith(*hashChains_, destination, source, length);
}

bool MatchFinder::PassCannotShrink(const uint8_t* source, int32_t length) {
    return hashChains_->PassCannotShrink(source, length);
}
