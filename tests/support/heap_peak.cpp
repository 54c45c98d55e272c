// SPDX-License-Identifier: BSD-2-Clause
#include "heap_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Every block carries its size in front of it, in a header that keeps the block aligned
// as malloc aligns.
constexpr size_t Header = alignof(std::max_align_t);

// Bytes now held, as callers asked for them, without the headers.
std::atomic<size_t> gHeld{0};
std::atomic<size_t> gPeak{0};

void* Allocate(size_t size) {
    void* block = std::malloc(size + Header);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<size_t*>(block) = size;
    // The atomic addition yields this thread's own new total, even when others allocate at the
    // same time.
    const size_t held = gHeld += size;
    size_t peak = gPeak.load();
    // A failed exchange reloads peak, so the loop ends once this total is recorded or another
    // thread has stored one at least as high.
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
    return static_cast<char*>(block) + Header;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - Header;
    gHeld -= *static_cast<size_t*>(block);
    std::free(block);
}

} // namespace

size_t HeapPeakDuring(const std::function<void()>& body) {
    const size_t before = gHeld.load();
    // Lowers the peak to the present level. If the body takes 50 bytes, frees them and takes 30,
    // the result is 50.
    gPeak = before;
    body();
    return gPeak.load() - before;
}

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
// The size passed in is ignored, since the header already holds it.
void operator delete(void* pointer, size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    Release(pointer);
}
