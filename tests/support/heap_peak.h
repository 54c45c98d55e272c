// SPDX-License-Identifier: BSD-2-Clause
// The most heap memory a piece of code holds at once, counted by this test program's own
// operator new and delete (which replace the library's), so that the count is exact and
// the same with or without the sanitizers' allocator.
#pragma once

#include <cstddef>
#include <functional>

// Runs `body` and returns the largest number of bytes it held on the heap at any moment,
// beyond what was held when it began.
size_t HeapPeakDuring(const std::function<void()>& body);
