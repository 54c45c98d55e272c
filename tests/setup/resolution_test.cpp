// SPDX-License-Identifier: BSD-2-Clause
// The resolution combo box: stored sizes shown as a list entry or as text, and
// typed texts read back into "ScreenWidth" and "ScreenHeight".
#include "main_dialog_fixture.h"

namespace {

class ResolutionTest : public MainDialogTest {
  protected:
    // Types the text into the resolution combo box and presses Save+Exit.
    void SaveTyped(const std::string& text) {
        RunMainDialog([&](HWND dialog) {
            host::Type(dialog, IDC_RESOLUTION, text);
            host::Click(dialog, IDC_SAVE_EXIT);
        });
    }
};

struct TypedCase {
    const char* text;
    bool written;
    int width, height;
};

TEST_F(ResolutionTest, TypedTextsAreReadAsStrtolReadsThem) {
    const TypedCase cases[] = {
        {"1024 x 768", true, 1024, 768},
        {"800,600", true, 800, 600},
        {"640x480x16", true, 640, 480},
        {"-640x-480", true, -640, 480},
        {"640", true, 640, 0},
        {"abc", true, 0, 0},
        {"", true, 0, 0},
        {"x480", false, 0, 0},
        {"0x480", false, 0, 0},
        {"  +12 x 34", true, 12, 34},
        {"12-34", true, 12, 34}, // the width stops at the first character no part of it
        {"1000000x1000000", true, 1000000, 100}, // cut to 11 characters first
        {"99999999999", true, 2147483647, 0},    // held to 32 bits as a 32-bit strtol
        {"-9999999999", true, -2147483647 - 1, 0},
    };
    for (const TypedCase& c : cases) {
        host::Reset();
        host::SetDword(MainKeyPath, "ScreenWidth", 111);
        host::SetDword(MainKeyPath, "ScreenHeight", 222);
        SaveTyped(c.text);
        int width = c.written ? c.width : 111;
        int height = c.written ? c.height : 222;
        EXPECT_EQ(Stored("ScreenWidth"), DWORD(width)) << '"' << c.text << '"';
        EXPECT_EQ(Stored("ScreenHeight"), DWORD(height)) << '"' << c.text << '"';
    }
}

TEST_F(ResolutionTest, TheListOffersTheTableInOrderAndStartsAtItsFirstEntry) {
    RunMainDialog([](HWND dialog) {
        std::vector<std::string> offered = {"320x200",  "320x240",   "512x384",
                                            "640x480",  "800x600",   "1024x768",
                                            "1152x864", "1280x1024", "1600x1200"};
        EXPECT_EQ(host::ComboItems(dialog, IDC_RESOLUTION), offered);
        EXPECT_EQ(host::ComboSelection(dialog, IDC_RESOLUTION), 0);
        host::PressEscape(dialog);
    });
}

TEST_F(ResolutionTest, AStoredTableSizeSelectsItsEntryAndAPickedEntryIsSaved) {
    host::SetDword(MainKeyPath, "ScreenWidth", 320);
    host::SetDword(MainKeyPath, "ScreenHeight", 240);
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::ComboSelection(dialog, IDC_RESOLUTION), 1);
        host::PickComboItem(dialog, IDC_RESOLUTION, 8);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("ScreenWidth"), 1600u);
    EXPECT_EQ(Stored("ScreenHeight"), 1200u);
}

TEST_F(ResolutionTest, AStoredCustomSizeIsShownAsTextAndSavedBackUntouched) {
    host::SetDword(MainKeyPath, "ScreenWidth", 700);
    host::SetDword(MainKeyPath, "ScreenHeight", 500);
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::ComboSelection(dialog, IDC_RESOLUTION), -1);
        EXPECT_EQ(host::Text(dialog, IDC_RESOLUTION), "700x500");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("ScreenWidth"), 700u);
    EXPECT_EQ(Stored("ScreenHeight"), 500u);
}

TEST_F(ResolutionTest, TheMostNegativeSizesAreShownInFull) {
    host::SetDword(MainKeyPath, "ScreenWidth", 0x80000000u);
    host::SetDword(MainKeyPath, "ScreenHeight", 0x80000000u);
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, IDC_RESOLUTION), "-2147483648x-2147483648");
        host::PressEscape(dialog);
    });
}

// A stored size whose text saving would read back as other numbers (too long for the
// characters that count, or a height whose sign the reading skips) is kept while the
// user leaves the text alone, and replaced by what the user types or picks.
struct UnreadableCase {
    const char* name;
    DWORD width, height;
    const char* shown;
};

class UnreadableStoredSize : public ResolutionTest,
                             public ::testing::WithParamInterface<UnreadableCase> {
  protected:
    void SetUp() override {
        ResolutionTest::SetUp();
        host::SetDword(MainKeyPath, "ScreenWidth", GetParam().width);
        host::SetDword(MainKeyPath, "ScreenHeight", GetParam().height);
    }
};

const UnreadableCase UnreadableCases[] = {
    {"Wide", 100000, 100000, "100000x100000"},
    {"Negative", 0xFFFFFFFFu, 0x80000000u, "-1x-2147483648"},
    {"NegativeHeight", 640, 0xFFFFFFFEu, "640x-2"},
};

TEST_P(UnreadableStoredSize, IsKeptWhenTheTextIsLeftAlone) {
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, IDC_RESOLUTION), GetParam().shown);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("ScreenWidth"), GetParam().width);
    EXPECT_EQ(Stored("ScreenHeight"), GetParam().height);
    EXPECT_EQ(Stored("HeapSize"), 8u); // the rest was saved
}

TEST_P(UnreadableStoredSize, GivesWayToATypedText) {
    SaveTyped("1000x2000");
    EXPECT_EQ(Stored("ScreenWidth"), 1000u);
    EXPECT_EQ(Stored("ScreenHeight"), 2000u);
}

// The combo's text decides: typed back as it was, it still stands for the stored size.
TEST_P(UnreadableStoredSize, IsKeptWhenItsTextIsTypedBackUnchanged) {
    SaveTyped(GetParam().shown);
    EXPECT_EQ(Stored("ScreenWidth"), GetParam().width);
    EXPECT_EQ(Stored("ScreenHeight"), GetParam().height);
}

TEST_P(UnreadableStoredSize, GivesWayToAPickedEntry) {
    RunMainDialog([](HWND dialog) {
        host::PickComboItem(dialog, IDC_RESOLUTION, 3);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("ScreenWidth"), 640u);
    EXPECT_EQ(Stored("ScreenHeight"), 480u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UnreadableStoredSize, ::testing::ValuesIn(UnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
