// SPDX-License-Identifier: BSD-2-Clause
#include "repeated_lumps.h"

#include "little_endian.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// One step of the hash: the multiplication spreads the low bits over the high ones, and
// the rotation brings those down again for the next step.
uint64_t Mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
    return (hash << 31) | (hash >> 33);
}

// What a kept lump costs beside its bytes, about: the nodes of the list and of the map,
// and what the allocator keeps beside each of its two blocks.
constexpr size_t KeptOverhead = 192;

} // namespace

RepeatedLumps::RepeatedLumps(const std::vector<int32_t>& sizes) : sizeOccurs_(sizes.size(), 0) {
    std::unordered_map<int32_t, size_t> lastOfSize;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int32_t size = sizes[i];
        if (size < ShortestKept || size > LongestKept) {
            continue;
        }
        const auto [last, isFirst] = lastOfSize.try_emplace(size, i);
        if (!isFirst) {
            sizeOccurs_[last->second] |= Later;
            sizeOccurs_[i] |= Earlier;
            last->second = i;
        }
    }
}

RepeatedLumps::Key RepeatedLumps::KeyOf(const uint8_t* lump, int32_t size) {
    // Four lanes of their own, so that their multiplications run side by side.
    uint64_t lanes[4] = {1, 2, 3, 4};
    int32_t at = 0;
    for (; at + 32 <= size; at += 32) {
        for (size_t i = 0; i < 4; ++i) {
            lanes[i] = Mix(lanes[i], ReadLittleEndian64(lump + at + 8 * i));
        }
    }
    auto hash = static_cast<uint64_t>(size);
    for (const uint64_t lane : lanes) {
        hash = Mix(hash, lane);
    }
    for (; at < size; ++at) {
        hash = Mix(hash, lump[at]);
    }
    return Key{size, hash};
}

int32_t RepeatedLumps::CopyStored(const Key& key, const uint8_t* lump, uint8_t* destination) {
    std::unique_lock<std::mutex> lock(mutex_);
    workEnded_.wait(lock, [&] { return inWork_.count(key) == 0; });
    const auto found = byKey_.find(key);
    if (found == byKey_.end() ||
        std::memcmp(found->second->lump.data(), lump, static_cast<size_t>(key.size)) != 0) {
        return -1;
    }
    kept_.splice(kept_.begin(), kept_, found->second);
    const std::vector<uint8_t>& stored = found->second->stored;
    std::copy(stored.begin(), stored.end(), destination);
    return static_cast<int32_t>(stored.size());
}

void RepeatedLumps::Keep(const Key& key, std::vector<uint8_t> lump, const uint8_t* stored,
                         int32_t length) {
    try {
        // Everything is allocated before anything changes: a node of a list of its own,
        // moved into the kept ones at the end, and the map's entry.
        std::list<Kept> node;
        node.push_back(Kept{key, std::move(lump), std::vector<uint8_t>(stored, stored + length)});
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = byKey_.find(key);
        if (found != byKey_.end()) {
            held_ -= BytesHeldBy(*found->second);
            kept_.erase(found->second);
            byKey_.erase(found);
        }
        byKey_.emplace(key, node.begin());
        held_ += BytesHeldBy(node.front());
        kept_.splice(kept_.begin(), node);
        while (held_ > KeptBytes) {
            ForgetLeastRecentlyUsed();
        }
    } catch (const std::bad_alloc&) {
    }
}

RepeatedLumps::InWork::InWork(RepeatedLumps& repeats, const Key& key)
    : repeats_(repeats), key_(key) {
    const std::lock_guard<std::mutex> lock(repeats_.mutex_);
    ++repeats_.inWork_[key_];
}

RepeatedLumps::InWork::~InWork() {
    {
        const std::lock_guard<std::mutex> lock(repeats_.mutex_);
        const auto found = repeats_.inWork_.find(key_);
        if (--found->second == 0) {
            repeats_.inWork_.erase(found);
        }
    }
    repeats_.workEnded_.notify_all();
}

size_t RepeatedLumps::BytesHeldBy(const Kept& kept) {
    return kept.lump.size() + kept.stored.size() + KeptOverhead;
}

// Called with the mutex held.
void RepeatedLumps::ForgetLeastRecentlyUsed() {
    const Kept& oldest = kept_.back();
    held_ -= BytesHeldBy(oldest);
    byKey_.erase(oldest.key);
    kept_.pop_back();
}
