// SPDX-License-Identifier: BSD-2-Clause
// Lumps that repeat. A WAD often holds the same bytes more than once: sprite frames
// shared by several rotations or monsters, a sound under two names, entries that share
// their data. The passes are a function of a lump's bytes alone, so the stored bytes of
// one copy serve every later copy, byte for byte, without a pass.
//
// The stored bytes of recent lumps whose size occurs again later in the directory are
// kept with the lumps' own bytes, within a fixed amount of memory (the least recently
// used go first); a later lump is compared byte for byte with a kept one before it takes
// its stored bytes. Several threads may call at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

class RepeatedLumps {
  public:
    // Memory that kept lumps and their stored bytes may hold: the repeats of real WADs
    // lie within a few hundred lumps of each other, and this keeps nearly all of them.
    static constexpr size_t KeptBytes = size_t{1} << 20;
    // Longer lumps are neither looked up nor kept: a kept lump holds at most twice its
    // size, so that none takes more than about a quarter of the memory allowed.
    static constexpr int32_t LongestKept = static_cast<int32_t>(KeptBytes / 8);
    // Nor are shorter ones: their passes cost about as much as looking them up and keeping
    // them, which made a WAD of many small lumps of one size slower.
    static constexpr int32_t ShortestKept = 256;

    // `sizes`: every lump's size, in order.
    explicit RepeatedLumps(const std::vector<int32_t>& sizes);

    // Whether an earlier lump (a later one) has the size of the lump `index`, which lies
    // from ShortestKept to LongestKept: only such lumps can repeat one (be repeated),
    // and only they are looked up (kept).
    bool SizeOccursEarlier(size_t index) const { return sizeOccurs_[index] & Earlier; }
    bool SizeOccursLater(size_t index) const { return sizeOccurs_[index] & Later; }

    // A lump's size and a hash of its bytes: equal lumps have equal keys.
    struct Key {
        int32_t size;
        uint64_t hash;
        bool operator==(const Key& other) const { return size == other.size && hash == other.hash; }
    };
    static Key KeyOf(const uint8_t* lump, int32_t size);

    // When a kept lump has the same bytes as `lump`, copies its stored bytes into
    // `destination` (which has room for `key.size` bytes) and returns their length;
    // otherwise returns -1.
    int32_t CopyStored(const Key& key, const uint8_t* lump, uint8_t* destination);

    // Keeps a lump's bytes and its stored bytes for the lumps after it, forgetting the
    // least recently used ones beyond the memory allowed. Keeping is only a saving: when
    // its memory cannot be had, the lump is not kept.
    void Keep(const Key& key, std::vector<uint8_t> lump, const uint8_t* stored, int32_t length);

    // A lump of `key` in work, whose result is to be kept: while the object lives,
    // CopyStored for the same key waits for that result rather than answering at once,
    // so that a repeat read meanwhile on another thread is not compressed again. Keep the
    // result before the object ends. A waiting thread holds no such object, and one that
    // holds it only compresses, so every wait ends.
    class InWork {
      public:
        InWork(RepeatedLumps& repeats, const Key& key); // may throw std::bad_alloc
        ~InWork();
        InWork(const InWork&) = delete;
        InWork& operator=(const InWork&) = delete;

      private:
        RepeatedLumps& repeats_;
        Key key_;
    };

  private:
    static constexpr uint8_t Earlier = 1;
    static constexpr uint8_t Later = 2;
    struct KeyHash {
        size_t operator()(const Key& key) const { return static_cast<size_t>(key.hash); }
    };
    struct Kept {
        Key key;
        std::vector<uint8_t> lump;
        std::vector<uint8_t> stored;
    };
    static size_t BytesHeldBy(const Kept& kept);
    void ForgetLeastRecentlyUsed();

    std::vector<uint8_t> sizeOccurs_; // Earlier | Later per lump

    std::mutex mutex_;     // guards the members below
    std::list<Kept> kept_; // the most recently used first
    std::unordered_map<Key, std::list<Kept>::iterator, KeyHash> byKey_;
    size_t held_ = 0;
    std::unordered_map<Key, int, KeyHash> inWork_; // lumps in work per key
    std::condition_variable workEnded_;
};
