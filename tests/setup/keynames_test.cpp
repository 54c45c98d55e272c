// SPDX-License-Identifier: BSD-2-Clause
#include "keynames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string NameOf(int keyCode) {
    char name[KeyNameSize]; // exactly the promised size: a longer write trips ASan
    std::memset(name, 'x', sizeof name);
    KeyName(keyCode, name);
    return name;
}

TEST(KeyName, LettersAreNamedInCapitalsAndDigitsAsThemselves) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        EXPECT_EQ(NameOf(letter), std::string(1, static_cast<char>(letter - 'a' + 'A')));
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        EXPECT_EQ(NameOf(digit), std::string(1, digit));
    }
}

// No row is hidden behind the letters and digits, nor behind an earlier row.
TEST(KeyName, EveryRowOfTheTableNamesItsCode) {
    for (const KeyNameRow* row = KeyNameTable; row->name; ++row) {
        EXPECT_EQ(NameOf(row->keyCode), row->name) << "key code " << row->keyCode;
    }
}

// The picture's keys show their names in tests/golden/select_key.layout; these keys
// have no place in it.
TEST(KeyName, NamesTheKeysOutsideThePicture) {
    std::vector<std::pair<int, std::string>> cases = {
        {27, "Escape"}, {255, "Pause"}, {0xD7, "F11"}, {0xD8, "F12"}};
    for (int n = 1; n <= 10; ++n) {
        cases.push_back({0xBB + n - 1, "F" + std::to_string(n)});
    }
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(NameOf(code), name) << "key code " << code;
    }
}

TEST(KeyName, CodesWithoutANameAreUnknown) {
    // Upper-case letters, the neighbours of the letter and digit ranges, 0, negatives
    // and codes above 255 (353 has a letter's low byte).
    for (int code : {0x41, 0x51, 0x5A, 0x60, 0x7B, 0x40, 0x3A, 0, -1, INT_MIN, 256, 300, INT_MAX,
                     0x100 + 0x61}) {
        EXPECT_EQ(NameOf(code), "Unknown") << "key code " << code;
    }
}

TEST(KeyName, TableNamesEachCodeOnceAndFitsTheBuffer) {
    int rows = 0;
    for (const KeyNameRow* row = KeyNameTable; row->name; ++row, ++rows) {
        EXPECT_LT(std::strlen(row->name), static_cast<size_t>(KeyNameSize)) << row->name;
        for (const KeyNameRow* other = KeyNameTable; other != row; ++other) {
            EXPECT_NE(other->keyCode, row->keyCode) << row->name << " and " << other->name;
        }
    }
    EXPECT_EQ(rows, 54);
}

} // namespace
