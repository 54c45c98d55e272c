// SPDX-License-Identifier: BSD-2-Clause
// Work on the items of a list on a few threads, taken in list order: compressing the
// lumps of an archive, restoring or verifying them. Each thread claims the next item not
// yet claimed, so items finish roughly in order, and the caller takes them one by one
// in order, doing items itself while it waits, so that its own thread is never idle and
// one thread in all runs nothing but the caller.
//
// Memory stays bounded: an item is claimed only while the costs of the items claimed
// and not yet taken fit a budget (or when there are none, so that the item the caller
// waits for can always be claimed).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class OrderedWork {
  public:
    // What item `index` costs while it is claimed and not yet taken.
    using Cost = std::function<int64_t(size_t index)>;
    // Does item `index` on thread `worker` (0 is the caller's, 1 to threads - 1 the
    // others) and returns how much of its cost it still holds once done (a result that
    // waits to be taken); the rest goes back to the budget at once. Runs without any
    // lock: the item is the thread's alone until it is done. An exception it throws is
    // thrown again by Take for that item.
    using Work = std::function<int64_t(size_t index, int worker)>;

    // `threads` counts the caller's thread: 1 starts no thread. A thread that the system
    // does not give leaves its share to the others.
    OrderedWork(size_t count, int threads, int64_t budget, Cost cost, Work work);
    // Stops and joins every thread; an item in work is finished first.
    ~OrderedWork();
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Waits until item `index`, the first not yet taken, is done, doing items on the
    // calling thread meanwhile. The items before it are released: their costs go back to
    // the budget, so their results must no longer be needed.
    void Take(size_t index);

  private:
    struct Item {
        enum class State { Waiting, InWork, Done };
        State state = State::Waiting;
        int64_t held = 0; // of the budget
        std::exception_ptr failure;
    };

    void RunWorker(int worker);
    bool ClaimNext(size_t& claimed);
    void DoItem(size_t index, int worker, std::unique_lock<std::mutex>& lock);
    void ReleaseTakenBefore(size_t index);

    std::vector<Item> items_;
    int64_t budget_;
    Cost cost_;
    Work work_;

    std::mutex mutex_; // guards the members below and the items
    std::condition_variable claimable_;
    std::condition_variable finished_;
    size_t nextToClaim_ = 0;
    size_t taken_ = 0; // the items before this one are released
    int64_t reserved_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The machine's core count, within 1 and `most`.
int CoreCount(int most);
