// SPDX-License-Identifier: BSD-2-Clause
// File names are 8-bit strings inside the programs and the library on every system:
// the system's own bytes elsewhere, UTF-8 on Windows, where the programs convert the
// UTF-16 arguments they are given and the library's callers hand it UTF-8. Windows names
// its files in UTF-16, so every file call there converts the name at the call and uses
// the system's wide form: the ANSI forms reach no name outside the system's code page.
//
// A Windows name may hold a surrogate without its pair. It is carried as the three bytes
// that UTF-8 gives any code point of that range (the generalised UTF-8 also called
// WTF-8), so that every name the system allows converts to UTF-8 and back unchanged.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// One code point read from UTF-8 text, and the bytes it took.
struct Utf8Character {
    char32_t codePoint;
    size_t length;
};

// The bytes of the character that `lead` begins: 1 to 4, or 0 for a byte that begins
// none (a continuation byte, or one that no UTF-8 holds).
inline size_t Utf8LengthOf(unsigned char lead) {
    return lead < 0x80   ? 1
           : lead < 0xC0 ? 0
           : lead < 0xE0 ? 2
           : lead < 0xF0 ? 3
           : lead < 0xF8 ? 4
                         : 0;
}

// The character that begins at byte `at`: a length of 0 when no complete one does (a
// stray or missing continuation byte, a longer form than the value needs, a value past
// U+10FFFF).
inline Utf8Character DecodeUtf8At(const std::string& text, size_t at) {
    constexpr Utf8Character NoCharacter{0, 0};
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8LengthOf(lead);
    if (length == 0 || text.size() - at < length) {
        return NoCharacter;
    }
    if (length == 1) {
        return {lead, 1};
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return NoCharacter;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // The smallest value of each length: a longer form than the value needs is refused.
    constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < SmallestOfLength[length] || codePoint > 0x10FFFF) {
        return NoCharacter;
    }
    return {codePoint, length};
}

// Appends a code point as UTF-16 code units: a surrogate pair past U+FFFF.
inline void AppendUtf16(std::wstring& text, char32_t codePoint) {
    if (codePoint < 0x10000) {
        text.push_back(static_cast<wchar_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    text.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
    text.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
}

constexpr char32_t ReplacementCharacter = 0xFFFD;

// UTF-8 text as UTF-16 code units. Each byte that begins no character becomes U+FFFD;
// `valid` tells whether there was none.
inline std::wstring Utf16Text(const std::string& text, bool& valid) {
    std::wstring wide;
    valid = true;
    for (size_t at = 0; at < text.size();) {
        const Utf8Character character = DecodeUtf8At(text, at);
        valid = valid && character.length != 0;
        AppendUtf16(wide, character.length != 0 ? character.codePoint : ReplacementCharacter);
        at += character.length != 0 ? character.length : 1;
    }
    return wide;
}

// A UTF-8 name as the UTF-16 code units that Windows' wide calls take. A name that is not
// UTF-8 gives an empty name, which no file call accepts: it names no file.
inline std::wstring Utf16Name(const std::string& name) {
    bool valid = false;
    std::wstring wide = Utf16Text(name, valid);
    return valid ? wide : std::wstring();
}

// UTF-16 code units, a name or an argument as Windows gives it, as UTF-8.
inline std::string Utf8Name(const std::wstring& wide) {
    std::string name;
    for (size_t at = 0; at < wide.size(); ++at) {
        char32_t codePoint = static_cast<char32_t>(wide[at]);
        const bool pairs = codePoint >= 0xD800 && codePoint < 0xDC00 && at + 1 < wide.size() &&
                           wide[at + 1] >= 0xDC00 && wide[at + 1] < 0xE000;
        if (pairs) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (wide[++at] - 0xDC00);
        }
        if (codePoint < 0x80) {
            name.push_back(static_cast<char>(codePoint));
            continue;
        }
        const size_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
        constexpr unsigned char LeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
        for (size_t i = 0; i < length; ++i) {
            const size_t shift = 6 * (length - 1 - i);
            const unsigned char mark = i == 0 ? LeadMark[length] : 0x80;
            const unsigned char bits = i == 0 ? 0x3F >> (length - 1) : 0x3F;
            name.push_back(static_cast<char>(mark | ((codePoint >> shift) & bits)));
        }
    }
    return name;
}

// The length of a name in the units that the system's own calls count: UTF-16 code
// units on Windows, bytes elsewhere.
inline size_t SystemNameLength(const std::string& name) {
#ifdef _WIN32
    bool valid = false;
    return Utf16Text(name, valid).size();
#else
    return name.size();
#endif
}

// std::fopen by a name as the programs hold it, on every system.
inline std::FILE* OpenNamedFile(const std::string& name, const char* mode) {
#ifdef _WIN32
    const std::string modeText = mode;
    return _wfopen(Utf16Name(name).c_str(), std::wstring(modeText.begin(), modeText.end()).c_str());
#else
    return std::fopen(name.c_str(), mode);
#endif
}
