// SPDX-License-Identifier: BSD-2-Clause
// Counts of the zero bits above the highest set bit and below the lowest: one instruction
// with GCC and clang, which build every target of this tree, and a plain loop with any
// other compiler. The value must not be 0.
#pragma once

#include <cstdint>

inline int LeadingZeros32(uint32_t value) {
#if defined(__GNUC__)
    return __builtin_clz(value);
#else
    int zeros = 0;
    for (uint32_t bit = 0x80000000u; (value & bit) == 0; bit >>= 1) {
        ++zeros;
    }
    return zeros;
#endif
}

inline int TrailingZeros32(uint32_t value) {
#if defined(__GNUC__)
    return __builtin_ctz(value);
#else
    int zeros = 0;
    for (uint32_t bit = 1; (value & bit) == 0; bit <<= 1) {
        ++zeros;
    }
    return zeros;
#endif
}

inline int TrailingZeros64(uint64_t value) {
#if defined(__GNUC__)
    return __builtin_ctzll(value);
#else
    int zeros = 0;
    for (uint64_t bit = 1; (value & bit) == 0; bit <<= 1) {
        ++zeros;
    }
    return zeros;
#endif
}
