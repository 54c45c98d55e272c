#include "lump_compressor.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <signal.h>
#endif

struct LumpCompressor::Job {
    enum class State { Waiting, InWork, Done };
    State state = State::Waiting;
    std::unique_ptr<uint8_t[]> first;
    std::unique_ptr<uint8_t[]> second;
    StoredLump stored{nullptr, 0};
    bool readFailed = false;
    bool outOfMemory = false;
    int64_t reserved = 0; // bytes of the budget that the job holds
};

namespace {

// Room for any pass over a lump of `size` bytes.
int64_t BufferRoom(int32_t size) {
    return LzWorstCaseSize(size);
}

// Passes alternate between the two buffers while each one makes the data strictly
// smaller (one pass at most in fast mode). A later pass that the encoder knows
// beforehand cannot shrink the data is not run; the first is run without asking, since
// a lump's own bytes are seldom beyond a pass and asking would cost more than it saves.
// Later passes search data that a pass has written, with the finder made for it. The
// lump's bytes are in `first`.
StoredLump RunPasses(LzEncoder& encoder, uint8_t* first, uint8_t* second, int32_t size, bool fast) {
    uint8_t* current = first;
    uint8_t* other = second;
    int32_t length = size;
    for (bool firstPass = true; firstPass || !encoder.PassCannotShrink(current, length);
         firstPass = false) {
        const int32_t compressed = firstPass ? encoder.Compress(other, current, length)
                                             : encoder.CompressAgain(other, current, length);
        if (compressed >= length)
            break;
        std::swap(current, other);
        length = compressed;
        if (fast)
            break;
    }
    return {current, length};
}

// Holds every signal back in the calling thread while it lives. Threads inherit the
// signal mask of the thread that starts them, so those started meanwhile leave the
// signals that end the program to the main thread, whose handlers keep the temporary
// output in step with what is on disk. Windows has no signals to hold.
class SignalsHeld {
  public:
#if defined(_WIN32)
    SignalsHeld() {}
#else
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &earlier_);
    }
    ~SignalsHeld() {
        pthread_sigmask(SIG_SETMASK, &earlier_, nullptr);
    }

  private:
    sigset_t earlier_;
#endif
};

int32_t LargestLump(const std::vector<WadEntry>& entries) {
    int32_t largest = 0;
    for (const WadEntry& entry : entries)
        largest = std::max(largest, entry.size);
    return largest;
}

} // namespace

int DefaultThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMostThreads)));
}

LumpCompressor::LumpCompressor(const WadFile& input, bool fast, int threads)
    : input_(input), entries_(input.Entries()), fast_(fast),
      budget_((int64_t{threads} + 2) * LargestLump(entries_)), jobs_(entries_.size()),
      repeats_(entries_) {
    assert(threads >= 1 && threads <= kMostThreads);
    // Encoders are made here, where a failure to get their memory can be reported; the
    // first is the caller's.
    for (int i = 0; i < threads; ++i)
        encoders_.push_back(std::make_unique<LzEncoder>(LargestLump(entries_)));
    // A thread that the system does not give leaves its share to the others.
    const SignalsHeld heldWhileStarting;
    threads_.reserve(encoders_.size());
    try {
        for (size_t i = 1; i < encoders_.size(); ++i)
            threads_.emplace_back([this, &encoder = *encoders_[i]] { Work(encoder); });
    } catch (const std::system_error&) {
    }
}

LumpCompressor::~LumpCompressor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    claimable_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

bool LumpCompressor::Take(size_t index, StoredLump& stored) {
    std::unique_lock<std::mutex> lock(mutex_);
    ReleaseTakenBefore(index);
    Job& job = jobs_[index];
    while (job.state != Job::State::Done) {
        size_t claimed = 0;
        if (!ClaimNext(claimed)) {
            finished_.wait(lock);
            continue;
        }
        lock.unlock();
        Compress(claimed, *encoders_.front());
        lock.lock();
        Finish(claimed);
    }
    if (job.outOfMemory)
        throw std::bad_alloc();
    stored = job.stored;
    return !job.readFailed;
}

void LumpCompressor::Work(LzEncoder& encoder) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        size_t claimed = 0;
        claimable_.wait(lock, [&] { return stopping_ || ClaimNext(claimed); });
        if (stopping_)
            return;
        lock.unlock();
        Compress(claimed, encoder);
        lock.lock();
        Finish(claimed);
    }
}

// Called with the mutex held. Lumps are claimed in directory order; one is claimed only
// if its buffers fit the budget beside those of the lumps in work and untaken, or if
// there are none, so that the lump the caller waits for can always be claimed.
bool LumpCompressor::ClaimNext(size_t& claimed) {
    while (nextToClaim_ < jobs_.size() && entries_[nextToClaim_].size <= 0)
        jobs_[nextToClaim_++].state = Job::State::Done;
    if (nextToClaim_ == jobs_.size())
        return false;
    const int64_t cost = 2 * BufferRoom(entries_[nextToClaim_].size);
    if (reserved_ > 0 && reserved_ + cost > budget_)
        return false;
    Job& job = jobs_[nextToClaim_];
    job.state = Job::State::InWork;
    job.reserved = cost;
    reserved_ += cost;
    claimed = nextToClaim_++;
    return true;
}

// Runs without the mutex: the job is this thread's alone until it is marked done.
void LumpCompressor::Compress(size_t index, LzEncoder& encoder) {
    Job& job = jobs_[index];
    const int32_t size = entries_[index].size;
    try {
        const auto room = static_cast<size_t>(BufferRoom(size));
        job.first.reset(new uint8_t[room]);
        job.second.reset(new uint8_t[room]);
        job.readFailed = !input_.ReadLump(entries_[index], job.first.get());
        if (!job.readFailed)
            job.stored = Store(index, encoder, job.first.get(), job.second.get());
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;
    }
}

// The stored bytes of the lump read into `first`: those of a kept earlier lump with the
// same bytes, copied into `second`, or what the passes make of it. Runs without the
// mutex, as Compress does.
StoredLump LumpCompressor::Store(size_t index, LzEncoder& encoder, uint8_t* first,
                                 uint8_t* second) {
    const int32_t size = entries_[index].size;
    const bool mayRepeat = repeats_.SizeOccursEarlier(index);
    const bool mayBeRepeated = repeats_.SizeOccursLater(index);
    if (!mayRepeat && !mayBeRepeated)
        return RunPasses(encoder, first, second, size, fast_);
    const RepeatedLumps::Key key = RepeatedLumps::KeyOf(first, size);
    if (mayRepeat) {
        const int32_t length = repeats_.CopyStored(key, first, second);
        if (length >= 0)
            return {second, length};
    }
    // The passes write over the lump's bytes. Keeping them is only a saving: without the
    // memory for a copy, the lump is compressed all the same.
    std::vector<uint8_t> lump;
    std::optional<RepeatedLumps::InWork> inWork;
    if (mayBeRepeated) {
        try {
            lump.assign(first, first + size);
            inWork.emplace(repeats_, key);
        } catch (const std::bad_alloc&) {
        }
    }
    const StoredLump stored = RunPasses(encoder, first, second, size, fast_);
    if (inWork)
        repeats_.Keep(key, std::move(lump), stored.bytes, stored.length);
    return stored;
}

// Called with the mutex held: the buffer that does not hold the result goes back.
void LumpCompressor::Finish(size_t index) {
    Job& job = jobs_[index];
    job.state = Job::State::Done;
    std::unique_ptr<uint8_t[]>& unused =
        job.stored.bytes == job.first.get() ? job.second : job.first;
    if (unused != nullptr) {
        unused.reset();
        const int64_t freed = job.reserved / 2;
        job.reserved -= freed;
        reserved_ -= freed;
    }
    finished_.notify_all();
    claimable_.notify_all();
}

// Called with the mutex held: the results before `index` have been written.
void LumpCompressor::ReleaseTakenBefore(size_t index) {
    for (; taken_ < index; ++taken_) {
        Job& job = jobs_[taken_];
        job.first.reset();
        job.second.reset();
        reserved_ -= job.reserved;
        job.reserved = 0;
    }
    claimable_.notify_all();
}
