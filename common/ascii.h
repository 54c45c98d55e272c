// SPDX-License-Identifier: BSD-2-Clause
// Letter case of ASCII text, the same in every locale: names that Windows compares
// ignoring case, the option "-fast" in any case, and the names of letter keys.
#pragma once

constexpr bool IsAsciiUpper(int c) {
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsAsciiLower(int c) {
    return c >= 'a' && c <= 'z';
}

constexpr char AsciiLower(char c) {
    return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether two zero-terminated texts are equal once ASCII letters are folded.
inline bool SameIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && AsciiLower(*a) == AsciiLower(*b); ++a, ++b) {
    }
    return AsciiLower(*a) == AsciiLower(*b);
}
