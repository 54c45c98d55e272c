// The pass loop of Lumpress over the lumps of a WAD, on a few threads: every thread
// compresses whole lumps with an encoder of its own, and the caller takes the results in
// directory order, so that what it writes and prints does not depend on the threads.
#pragma once

#include "lz.h"
#include "repeated_lumps.h"
#include "wad.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads that may be asked for: every one holds an encoder and a lump in work.
constexpr int kMostThreads = 16;

// The machine's core count, within 1 to kMostThreads.
int DefaultThreadCount();

// The stored bytes of one lump: after as many passes as made it strictly smaller (one at
// most in fast mode), or the lump unchanged when the first pass would not.
struct StoredLump {
    const uint8_t* bytes;
    int32_t length;
};

class LumpCompressor {
  public:
    // `threads` counts the caller's own thread, which compresses lumps while it waits:
    // 1 starts no thread at all. Lumps in work and results not yet taken hold at most
    // (threads + 2) times the largest lump; the results kept for lumps that repeat
    // (RepeatedLumps) hold at most RepeatedLumps::kKeptBytes besides.
    LumpCompressor(const WadFile& input, bool fast, int threads);
    // Stops and joins every thread: a lump in work is finished first.
    ~LumpCompressor();
    LumpCompressor(const LumpCompressor&) = delete;
    LumpCompressor& operator=(const LumpCompressor&) = delete;

    // The lump `index`, a lump with data, the first that is not yet taken; valid until
    // the next call. Returns false when its data could not be read; throws
    // std::bad_alloc when the memory for its work could not be had.
    bool Take(size_t index, StoredLump& stored);

  private:
    struct Job;

    void Work(LzEncoder& encoder);
    bool ClaimNext(size_t& claimed);
    void Compress(size_t index, LzEncoder& encoder);
    StoredLump Store(size_t index, LzEncoder& encoder, uint8_t* first, uint8_t* second);
    void Finish(size_t index);
    void ReleaseTakenBefore(size_t index);

    const WadFile& input_;
    const std::vector<WadEntry>& entries_;
    bool fast_;
    int64_t budget_; // bytes that lumps in work and untaken results may hold
    std::vector<Job> jobs_;
    std::vector<std::unique_ptr<LzEncoder>> encoders_; // the first is the caller's
    RepeatedLumps repeats_;

    std::mutex mutex_; // guards the members below and the jobs' states
    std::condition_variable claimable_;
    std::condition_variable finished_;
    size_t nextToClaim_ = 0;
    size_t taken_ = 0; // the buffers of the lumps before this one are released
    int64_t reserved_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
