// SPDX-License-Identifier: BSD-2-Clause
#include "lz_match_finder.h"

#include <cstring>

namespace {

// The bytes at `at` as one little-endian number, the first byte lowest: one load on the
// machines this runs on. Four bytes are the longest key; agreements are counted eight
// bytes at a time.
template <class Word> Word LittleEndianAt(const uint8_t* at) {
    Word word = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < sizeof word; ++i)
        word |= Word{at[i]} << (8 * i);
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
    if (here + 4 <= length)
        return FourBytesAt(source + here);
    uint32_t bytes = 0;
    for (int32_t i = 0; here + i < length; ++i)
        bytes |= uint32_t{source[here + i]} << (8 * i);
    return bytes;
}
// Counts agreeing bytes, at most `most`, eight at a time while it can.
int32_t Agreement(const uint8_t* candidate, const uint8_t* current, int32_t most) {
    int32_t agreeing = 0;
    for (; agreeing + 8 <= most; agreeing += 8) {
        const uint64_t differing =
            EightBytesAt(candidate + agreeing) ^ EightBytesAt(current + agreeing);
        if (differing != 0) {
#if defined(__GNUC__)
            // The first byte is the lowest, so the lowest differing bit lies in the first
            // differing byte.
            return agreeing + __builtin_ctzll(differing) / 8;
#else
            break;
#endif
        }
    }
    while (agreeing < most && candidate[agreeing] == current[agreeing])
        ++agreeing;
    return agreeing;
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
int HashBitsFor(int32_t longestBlock) {
    int bits = 8;
    while (bits < 14 && (int32_t{1} << bits) < longestBlock)
        ++bits;
    return bits;
}

void HashChainFinder::BeginBlock(const uint8_t* source, int32_t length, Chains chains) {
    const uint32_t span = static_cast<uint32_t>(length) + kRingSize + kLinkRing;
    if (UINT32_MAX - nextBase_ <= span) {
        pairs_.Clear();
        triples_.Clear();
        quads_.Clear();
        nextBase_ = kLinkRing; // the empty stamp 0 lies out of reach
    }
    source_ = source;
    length_ = length;
    base_ = nextBase_;
    stampZeroAddress_ = reinterpret_cast<uintptr_t>(source) - base_;
    nextBase_ = (nextBase_ + span) & ~uint32_t{kLinkRing - 1};
    linkedUpTo_ = 0;
    chains_ = chains;
}

bool HashChainFinder::PassCannotShrink(const uint8_t* source, int32_t length) {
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
        const uint32_t tripleRecurs = threeLeft & RecursWithinReach(triples_.Head(tripleKey), here);
        pairs_.SetHead(stamp, pairKey);
        triples_.SetHead(stamp, tripleKey);
        bound += pairRecurs * (1 + 8 * tripleRecurs);
    };
    // The bound only grows: looking at it once every eight positions changes no
    // answer, and saves most of the looks.
    constexpr int32_t kCountedBetweenLooks = 8;
    int32_t here = 0;
    for (; here + kCountedBetweenLooks + 3 <= length; here += kCountedBetweenLooks) {
        for (int32_t i = 0; i < kCountedBetweenLooks; ++i)
            count(here + i, FourBytesAt(source + here + i), true);
        if (bound > most)
            return false;
    }
    for (; here + 1 < length; ++here)
        count(here, BytesAt(source, here, length), here + 2 < length);
    return bound <= most;
}

template <bool withQuads> int32_t HashChainFinder::LinkAllKeys(int32_t position, int32_t end) {
    for (; position < end; ++position) {
        const uint32_t bytes = FourBytesAt(source_ + position);
        const Stamp stamp = StampOf(position);
        pairs_.Insert(stamp, pairs_.KeyOf(bytes));
        triples_.Insert(stamp, triples_.KeyOf(bytes));
        if constexpr (withQuads)
            quads_.InsertWithSecond(stamp, quads_.KeyOf(bytes));
    }
    return position;
}

void HashChainFinder::LinkAhead(int32_t here) {
    const int32_t end = std::min(length_, here + kLinkedAhead);
    const int32_t allKeys = std::min(end, length_ - (kLongestKey - 1));
    int32_t position = chains_ == Chains::All ? LinkAllKeys<true>(linkedUpTo_, allKeys)
                                              : LinkAllKeys<false>(linkedUpTo_, allKeys);
    for (; position < end; ++position) {
        const uint32_t bytes = BytesAt(source_, position, length_);
        const Stamp stamp = StampOf(position);
        const int32_t left = length_ - position;
        if (left >= 2)
            pairs_.Insert(stamp, pairs_.KeyOf(bytes));
        if (left >= 3)
            triples_.Insert(stamp, triples_.KeyOf(bytes));
    }
    linkedUpTo_ = end;
}

int32_t HashChainFinder::LongerAgreement(Stamp candidate, const uint8_t* bytes,
                                         const Search& search, int32_t choiceLength) const {
    const uint32_t distance = Distance(candidate, search.here);
    if (distance <= static_cast<uint32_t>(choiceLength))
        return 0;
    const int32_t most = distance < static_cast<uint32_t>(search.limit)
                             ? static_cast<int32_t>(distance)
                             : search.limit;
    const int32_t agreeing = Agreement(bytes, search.current, most);
    return agreeing < search.limit && agreeing > choiceLength ? agreeing : 0;
}

HashChainFinder::Choice HashChainFinder::NearestOfThreeOrMore(const Search& search) const {
    const uint8_t* current = search.current;
    // Four bytes are read where the block has them.
    const uint32_t firstThree = search.limit > 3 ? FourBytesAt(current) & 0xFFFFFF
                                                 : current[0] | current[1] << 8 | current[2] << 16;
    for (Stamp candidate = triples_.Link(search.here); candidate >= search.lowest;
         candidate = triples_.Link(candidate)) {
        // A candidate lies before the current position, which has 3 bytes left.
        const uint8_t* bytes = BytesOf(candidate);
        if ((FourBytesAt(bytes) & 0xFFFFFF) != firstThree)
            continue;
        const int32_t agreeing = LongerAgreement(candidate, bytes, search, 2);
        if (agreeing != 0)
            return Choice{agreeing, candidate};
    }
    return Choice{};
}

template <class Chain>
bool HashChainFinder::WalkForLonger(const Chain& chain, Stamp candidate, const Search& search,
                                    int32_t leaveAt, Choice& choice) const {
    uint32_t around = FourBytesAt(search.current + choice.length - 3);
    enum class Next { GoOn, WalkOver, Leave };
    const auto look = [&](Stamp candidate) {
        const uint8_t* bytes = BytesOf(candidate);
        if (FourBytesAt(bytes + choice.length - 3) != around)
            return Next::GoOn;
        const int32_t agreeing = LongerAgreement(candidate, bytes, search, choice.length);
        if (agreeing == 0)
            return Next::GoOn;
        choice = Choice{agreeing, candidate};
        if (agreeing == search.limit - 1)
            return Next::WalkOver;
        if (agreeing >= leaveAt)
            return Next::Leave;
        around = FourBytesAt(search.current + agreeing - 3);
        return Next::GoOn;
    };
    if constexpr (Chain::kKeepsSecondLinks) {
        // Two candidates a step: both links are loaded at once, which halves the chain
        // of loads that each wait for the one before, and that chain is what long
        // walks spend their time on.
        while (candidate >= search.lowest) {
            const Stamp next = chain.Link(candidate);
            const Stamp afterNext = chain.SecondLink(candidate);
            Next step = look(candidate);
            if (step != Next::GoOn)
                return step == Next::WalkOver;
            if (next < search.lowest)
                return true;
            step = look(next);
            if (step != Next::GoOn)
                return step == Next::WalkOver;
            candidate = afterNext;
        }
    } else {
        for (; candidate >= search.lowest; candidate = chain.Link(candidate)) {
            const Next step = look(candidate);
            if (step != Next::GoOn)
                return step == Next::WalkOver;
        }
    }
    return true;
}

HashChainFinder::Choice HashChainFinder::LongestOfThreeOrMore(const Search& search) const {
    Choice choice = NearestOfThreeOrMore(search);
    if (choice.stamp == Stamp{} || choice.length == search.limit - 1)
        return choice;
    // Farther candidates beat the choice only by sharing at least choice.length + 1
    // bytes with the current position, as the choice does: they lie in its three- or
    // four-byte chain, farther on. A choice of 3 bytes needs the four-byte chain walked
    // from the current position, past the ones the walk has seen.
    if (chains_ == Chains::Short) {
        WalkForLonger(triples_, triples_.Link(choice.stamp), search, kLimitBeyondLongest, choice);
        return choice;
    }
    if (choice.length < kLongestKey) {
        Stamp candidate = quads_.Link(search.here);
        while (candidate >= choice.stamp)
            candidate = quads_.Link(candidate);
        if (WalkForLonger(quads_, candidate, search, kLongestKey, choice))
            return choice;
    }
    WalkTwoChains(search, choice);
    return choice;
}

HashChainFinder::ShiftedChain HashChainFinder::ShiftedChainFor(const Search& search,
                                                               const Choice& choice) const {
    const auto shift = static_cast<uint32_t>(choice.length - 3);
    return ShiftedChain{shift, FourBytesAt(search.current + shift),
                        quads_.Link(Stamp{static_cast<uint32_t>(search.here) + shift}),
                        Stamp{static_cast<uint32_t>(search.lowest) + shift}};
}

void HashChainFinder::WalkTwoChains(const Search& search, Choice& choice) const {
    const uint32_t firstFour = FourBytesAt(search.current);
    Stamp candidate = quads_.Link(choice.stamp);
    ShiftedChain shifted = ShiftedChainFor(search, choice);
    const auto takeIfLonger = [&](Stamp taken, const uint8_t* bytes) {
        const int32_t agreeing = LongerAgreement(taken, bytes, search, choice.length);
        if (agreeing == 0)
            return false;
        choice = Choice{agreeing, taken};
        shifted = ShiftedChainFor(search, choice);
        return true;
    };
    while (candidate >= search.lowest && shifted.at >= shifted.lowest &&
           choice.length < search.limit - 1) {
        const uint8_t* bytes = BytesOf(candidate);
        const bool taken =
            FourBytesAt(bytes + shifted.shift) == shifted.around && takeIfLonger(candidate, bytes);
        candidate = quads_.Link(candidate);
        if (taken)
            continue;
        const Stamp other{static_cast<uint32_t>(shifted.at) - shifted.shift};
        const uint8_t* otherBytes = BytesOf(other);
        if (FourBytesAt(otherBytes + shifted.shift) == shifted.around &&
            FourBytesAt(otherBytes) == firstFour && takeIfLonger(other, otherBytes)) {
            candidate = quads_.Link(other);
            continue;
        }
        shifted.at = quads_.Link(shifted.at);
    }
}

LzMatch HashChainFinder::NearestOfExactlyTwo(const Search& search, Stamp nearestPair) const {
    for (Stamp candidate = nearestPair; candidate >= search.lowest;
         candidate = pairs_.Link(candidate)) {
        const uint32_t distance = Distance(candidate, search.here);
        const uint8_t* bytes = BytesOf(candidate);
        if (distance == 2 || (distance > 2 && bytes[2] != search.current[2]))
            return LzMatch{bytes, 2};
    }
    return LzMatch{nullptr, 0};
}
