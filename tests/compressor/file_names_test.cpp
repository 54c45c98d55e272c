// SPDX-License-Identifier: BSD-2-Clause
// File names between UTF-8, as the programs hold them, and the UTF-16 of Windows' wide
// calls: every name the system allows goes there and back unchanged, and text that is not
// UTF-8 names no file.
#include "case_name.h"
#include "file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* what;
    std::string utf8;
    std::wstring utf16; // the code units; empty for text that names no file
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, ConvertBothWaysOrNameNoFile) {
    const NameCase& row = GetParam();
    EXPECT_EQ(Utf16Name(row.utf8), row.utf16);
    if (!row.utf16.empty()) {
        EXPECT_EQ(Utf8Name(row.utf16), row.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileNames,
    ::testing::Values(NameCase{"ascii", "doom2.wad", L"doom2.wad"},
                      NameCase{"two and three bytes", "\xCE\xA9\xD0\xBC/\xE6\x96\x87.wad",
                               std::wstring{0x3A9, 0x43C, L'/', 0x6587, L'.', L'w', L'a', L'd'}},
                      NameCase{"four bytes as a surrogate pair", "\xF0\x9F\x98\x80",
                               std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
                      NameCase{"highest code point", "\xF4\x8F\xBF\xBF",
                               std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}},
                      NameCase{"lone high surrogate",
                               "a\xED\xA0\xBD"
                               "b",
                               std::wstring{L'a', wchar_t(0xD83D), L'b'}},
                      NameCase{"lone low surrogate at the end", "a\xED\xB8\x80",
                               std::wstring{L'a', wchar_t(0xDE00)}},
                      NameCase{"stray continuation byte", "a\x80", L""},
                      NameCase{"cut short", "\xE6\x96", L""},
                      NameCase{"lead byte without its continuation",
                               "\xE6"
                               "ab",
                               L""},
                      NameCase{"longer form than needed", "\xC0\xAF", L""},
                      NameCase{"past the last code point", "\xF4\x90\x80\x80", L""},
                      NameCase{"byte that no text holds", "\xF8\x88\x80\x80\x80", L""}),
    CaseName());

// Text for a console keeps what it can: every byte that begins no character shows as
// U+FFFD.
TEST(ConsoleText, ShowsEachByteThatBeginsNoCharacterAsAReplacement) {
    bool valid = true;
    EXPECT_EQ(Utf16Text("Lump:\xE9t\xCE\xA9\xE6\x96", valid),
              (std::wstring{L'L', L'u', L'm', L'p', L':', 0xFFFD, L't', 0x3A9, 0xFFFD, 0xFFFD}));
    EXPECT_FALSE(valid);
    EXPECT_EQ(Utf16Text("\xCE\xA9", valid), std::wstring{0x3A9});
    EXPECT_TRUE(valid);
}

} // namespace
