// SPDX-License-Identifier: BSD-2-Clause
#include "ordered_work.h"

#include <algorithm>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace {

// Holds every signal back in the calling thread while it lives. Threads inherit the
// signal mask of the thread that starts them, so those started meanwhile leave signals
// to the program's own threads, whose handlers (a program's clean-up of a half-written
// output, say) then run where the program expects them. Windows has no signals to hold.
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

} // namespace

int CoreCount(int most) {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(most)));
}

OrderedWork::OrderedWork(size_t count, int threads, int64_t budget, Cost cost, Work work)
    : items_(count), budget_(budget), cost_(std::move(cost)), work_(std::move(work)) {
    const SignalsHeld heldWhileStarting;
    threads_.reserve(static_cast<size_t>(std::max(threads - 1, 0)));
    try {
        for (int worker = 1; worker < threads; ++worker) {
            threads_.emplace_back([this, worker] { RunWorker(worker); });
        }
    } catch (const std::system_error&) {
    }
}

OrderedWork::~OrderedWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    claimable_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void OrderedWork::Take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    ReleaseTakenBefore(index);
    Item& item = items_[index];
    while (item.state != Item::State::Done) {
        size_t claimed = 0;
        if (ClaimNext(claimed)) {
            DoItem(claimed, 0, lock);
        } else {
            finished_.wait(lock);
        }
    }
    if (item.failure) {
        std::rethrow_exception(item.failure);
    }
}

void OrderedWork::RunWorker(int worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        size_t claimed = 0;
        claimable_.wait(lock, [&] { return stopping_ || ClaimNext(claimed); });
        if (stopping_) {
            return;
        }
        DoItem(claimed, worker, lock);
    }
}

// Called with the mutex held.
bool OrderedWork::ClaimNext(size_t& claimed) {
    if (nextToClaim_ == items_.size()) {
        return false;
    }
    const int64_t cost = cost_(nextToClaim_);
    if (reserved_ > 0 && reserved_ + cost > budget_) {
        return false;
    }
    Item& item = items_[nextToClaim_];
    item.state = Item::State::InWork;
    item.held = cost;
    reserved_ += cost;
    claimed = nextToClaim_++;
    return true;
}

// Called with the mutex held, which it lets go while the item is in work.
void OrderedWork::DoItem(size_t index, int worker, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    int64_t stillHeld = 0;
    std::exception_ptr failure;
    try {
        stillHeld = work_(index, worker);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    Item& item = items_[index];
    item.state = Item::State::Done;
    item.failure = failure;
    const int64_t returned = item.held - std::min(stillHeld, item.held);
    item.held -= returned;
    reserved_ -= returned;
    finished_.notify_all();
    claimable_.notify_all();
}

// Called with the mutex held.
void OrderedWork::ReleaseTakenBefore(size_t index) {
    for (; taken_ < index; ++taken_) {
        reserved_ -= items_[taken_].held;
        items_[taken_].held = 0;
    }
    claimable_.notify_all();
}
