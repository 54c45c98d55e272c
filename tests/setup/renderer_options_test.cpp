// SPDX-License-Identifier: BSD-2-Clause
// The Advanced Settings dialog: its template, and the loading and saving of a
// plug-in's options through the real dialog procedure, opened from the main
// dialog's Advanced... button.
#include "renderer_fixture.h"

#include <cstring>

using namespace renderer_test;

namespace {

// Drives the options dialog of a fake plug-in and checks what its fields show, what reaches the
// registry under SoftKey and the bytes of the dialog template built in memory. Callbacks nest: the
// one for the options dialog is queued first, then runs inside the main dialog's click on
// Advanced..., so checks after RunAdvanced see both dialogs closed. Most tests share the three-row
// table that the fixture publishes. The template tests go through WithTemplate instead, which
// resets the host and publishes a table of the size asked for.
const char SoftKey[] = "Software\\Kettlewing\\Varnix\\soft.dll";

// The third member is the default: a number, or a pointer to text when the last member is 1. The
// row with a null name ends the table.
const RendererOption SoftOptions[] = {
    {"Gamma", 0, -3, 0},
    {"Title", 0, reinterpret_cast<INT_PTR>("Varnix"), 1},
    {"Detail", 0, 2, 0},
    {nullptr, 0, 0, 0},
};

// Field ids count up from 1000 in table order, so this reads Gamma, Title and Detail and needs a
// table of three rows.
std::vector<std::string> FieldTexts(HWND dialog) {
    return {host::Text(dialog, 1000), host::Text(dialog, 1001), host::Text(dialog, 1002)};
}

class RendererOptionsTest : public RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Must follow the base SetUp, which resets PublishedInfo and would wipe the table.
        PublishedInfo().options = SoftOptions;
        AddPlugin("soft.dll", Accepts);
    }
};

// The options plug-in's dialog is a golden layout (layout_test.cpp); here a table of
// another length: a label and a field per option, number fields taking digits only,
// and the buttons a row lower for each option.
TEST_F(RendererOptionsTest, ShowsOneRowPerOptionAndTheButtonsBelow) {
    HWND mainDialog = nullptr;
    host::DialogInfo shown;
    RunMainDialog([&](HWND dialog) {
        mainDialog = dialog;
        // Queued before the click, because the click returns only after the options dialog has
        // closed.
        host::QueueUser([&](HWND options) {
            shown = host::Describe(options);
            EXPECT_EQ(host::Owner(options), mainDialog);
            host::PressEscape(options);
        });
        host::Click(dialog, IDC_ADVANCED);
    });
    // 22 is the height without options and each row adds 16, so three rows give 70. The 8 controls
    // are three label and field pairs plus two buttons.
    EXPECT_EQ(shown.cy, 22 + 16 * 3);
    ASSERT_EQ(shown.controls.size(), 8u);
    for (int i = 0; i < 3; ++i) {
        const auto row = static_cast<size_t>(i);
        // Label and field alternate: option 1 has controls 2 and 3, and the buttons follow at 6
        // and 7.
        const host::Control& label = shown.controls[2 * row];
        const host::Control& field = shown.controls[2 * row + 1];
        EXPECT_EQ(label.text, SoftOptions[i].name);
        EXPECT_EQ(field.id, IDC_OPTION_FIELD_FIRST + i);
        EXPECT_EQ(field.y, 4 + 16 * i);
        // ES_NUMBER limits typing only, so a negative default such as -3 can still be put into the
        // field by the program.
        EXPECT_EQ((field.style & ES_NUMBER) != 0, !SoftOptions[i].isString) << "field " << i;
    }
    EXPECT_EQ(shown.controls[6].id, IDOK);
    EXPECT_EQ(shown.controls[6].y, 4 + 16 * 3);
    EXPECT_EQ(shown.controls[7].id, IDCANCEL);
}

TEST_F(RendererOptionsTest, ShowsTheDefaultsWithoutAKeyAndCancelWritesNothing) {
    RunAdvanced([](HWND dialog) {
        EXPECT_EQ(FieldTexts(dialog), (std::vector<std::string>{"-3", "Varnix", "2"}));
        // Gives Escape a change to discard; without it the test could not tell cancelling from
        // having nothing new to save.
        host::Type(dialog, 1001, "Changed");
        host::PressEscape(dialog);
    });
    EXPECT_FALSE(host::KeyExists(SoftKey));
    EXPECT_EQ(host::OpenKeyCount(), 0);
}

TEST_F(RendererOptionsTest, ShowsStoredValuesAndDefaultsForValuesOfTheOtherType) {
    host::SetDword(SoftKey, "Gamma", 0xFFFFFF85); // -123
    host::SetString(SoftKey, "Title", "Night");
    host::SetString(SoftKey, "Detail", "7"); // a string where a number belongs
    RunAdvanced([](HWND dialog) {
        EXPECT_EQ(FieldTexts(dialog), (std::vector<std::string>{"-123", "Night", "2"}));
        host::PressEscape(dialog);
    });
    // Showing the default 2 in place of the mistyped value must not repair the registry; only OK
    // writes.
    EXPECT_EQ(host::GetString(SoftKey, "Detail"), "7");
}

TEST_F(RendererOptionsTest, OkWritesEveryOptionWithItsTypeEvenUnchanged) {
    RunAdvanced(host::PressEnter);
    EXPECT_EQ(host::ValueNames(SoftKey), (std::vector<std::string>{"Gamma", "Title", "Detail"}));
    // -3 as a 32-bit two's complement number is 0xFFFFFFFD.
    EXPECT_EQ(host::GetDword(SoftKey, "Gamma"), 0xFFFFFFFDu); // the negative default, unchanged
    EXPECT_EQ(host::GetString(SoftKey, "Title"), "Varnix");
    EXPECT_EQ(host::GetDword(SoftKey, "Detail"), 2u);
    EXPECT_EQ(host::OpenKeyCount(), 0);
}

TEST_F(RendererOptionsTest, OkSavesWhatTheFieldsHold) {
    struct Edit {
        int id;
        std::string typed;
        const char* name;
        host::RegistryValue saved;
    };
    const std::string longText(300, 'w');
    const std::vector<BYTE> first255(255, 'w');
    // A saved string includes its NUL, so a text cut to 255 characters takes 256 bytes.
    std::vector<BYTE> longSaved = first255;
    longSaved.push_back(0);
    // An empty number field is saved as 0 and an empty text as its NUL alone. 4096 is 0x1000,
    // stored low byte first as 00 10 00 00.
    const Edit edits[] = {
        {1000, "", "Gamma", {REG_DWORD, {0, 0, 0, 0}}},
        {1000, "4096", "Gamma", {REG_DWORD, {0x00, 0x10, 0, 0}}},
        {1001, "", "Title", {REG_SZ, {0}}},
        {1001, longText, "Title", {REG_SZ, longSaved}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(std::string(edit.name) + " typed as \"" + edit.typed.substr(0, 8) + "\"");
        RunAdvanced([&](HWND dialog) {
            host::Type(dialog, edit.id, edit.typed);
            host::Click(dialog, IDOK);
        });
        std::optional<host::RegistryValue> value = host::GetValue(SoftKey, edit.name);
        // Stops the test here when nothing was saved, since the next lines dereference the value.
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, edit.saved.type);
        EXPECT_EQ(value->data, edit.saved.data);
    }
}

TEST_F(RendererOptionsTest, AStringDefaultLongerThanTheFieldIsCut) {
    // The option row keeps only a pointer to this text, so the string has to outlive the dialog.
    const std::string longDefault(300, 'd');
    const RendererOption options[] = {
        {"Banner", 0, reinterpret_cast<INT_PTR>(longDefault.c_str()), 1},
        {nullptr, 0, 0, 0},
    };
    // Replaces the table from SetUp. The plug-in added there hands out the address of this same
    // record, so it needs no second registration.
    PublishedInfo().options = options;
    RunAdvanced([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, 1000), std::string(255, 'd'));
        host::PressEnter(dialog);
    });
    EXPECT_EQ(host::GetString(SoftKey, "Banner"), std::string(255, 'd'));
}

// A stored text longer than the field shows its default instead; OK keeps the stored
// text unless the user typed into the field.
TEST_F(RendererOptionsTest, AStoredTextTooLongToShowIsKeptUnlessTheUserTypesOne) {
    const std::string tooLong(300, 's');
    struct Case {
        const char* name;
        host::User user;
        std::string saved;
    };
    // The last case types exactly what the field already shows. It must still count as typing, so
    // comparing the field with the default is not enough to decide whether to keep the stored
    // text.
    const Case cases[] = {
        {"untouched", host::PressEnter, tooLong},
        {"typed",
         [](HWND dialog) {
             host::Type(dialog, 1001, "Day");
             host::PressEnter(dialog);
         },
         "Day"},
        {"typed as the default",
         [](HWND dialog) {
             host::Type(dialog, 1001, "Varnix");
             host::PressEnter(dialog);
         },
         "Varnix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, because the typed cases overwrite it.
        host::SetString(SoftKey, "Title", tooLong);
        RunAdvanced([&](HWND dialog) {
            EXPECT_EQ(host::Text(dialog, 1001), "Varnix");
            c.user(dialog);
        });
        EXPECT_EQ(host::GetString(SoftKey, "Title"), c.saved);
        EXPECT_EQ(host::GetDword(SoftKey, "Detail"), 2u); // the rest was saved
        EXPECT_EQ(host::OpenKeyCount(), 0);
    }
}

TEST_F(RendererOptionsTest, ReusesAPluginsTemplateAndBuildsOnePerPlugin) {
    AddPlugin("hard.dll", Accepts);
    RunMainDialog([](HWND dialog) {
        host::PickComboItem(dialog, IDC_DLL, 0);
        host::QueueUser(host::PressEscape);
        host::Click(dialog, IDC_ADVANCED);
        HGLOBAL first = EntryOfItem(dialog, 0)->optionsTemplate;
        ASSERT_NE(first, nullptr);
        // The second opening ends with OK rather than Escape, so the cached template is seen to
        // survive both ways of closing.
        host::QueueUser(host::PressEnter);
        host::Click(dialog, IDC_ADVANCED);
        EXPECT_EQ(EntryOfItem(dialog, 0)->optionsTemplate, first);
        // One live block after two openings shows that no second template was built and left
        // behind.
        EXPECT_EQ(host::LiveGlobalBlocks(), 1);

        host::PickComboItem(dialog, IDC_DLL, 1);
        host::QueueUser(host::PressEscape);
        host::Click(dialog, IDC_ADVANCED);
        EXPECT_NE(EntryOfItem(dialog, 1)->optionsTemplate, nullptr);
        EXPECT_EQ(host::LiveGlobalBlocks(), 2);
    });
    // Closing the main dialog releases both entries and the template of each.
    EXPECT_EQ(host::LiveGlobalBlocks(), 0);
}

TEST_F(RendererTest, PluginsWithoutOptionsGetOnlyTheButtons) {
    AddPlugin("bare.dll", AcceptsWithoutInfo);
    AddPlugin("empty.dll", AcceptsWithoutOptions);
    for (int item = 0; item < 2; ++item) {
        RunAdvanced(
            [](HWND dialog) {
                host::DialogInfo shown = host::Describe(dialog);
                EXPECT_EQ(shown.cy, 22);
                ASSERT_EQ(shown.controls.size(), 2u);
                EXPECT_EQ(shown.controls[0].id, IDOK);
                EXPECT_EQ(shown.controls[1].id, IDCANCEL);
                host::PressEnter(dialog);
            },
            item);
    }
    // Enter was pressed, yet without options there are no values to write. The check is on values
    // only and leaves open whether the key itself exists.
    EXPECT_TRUE(host::ValueNames("Software\\Kettlewing\\Varnix\\bare.dll").empty());
    EXPECT_TRUE(host::ValueNames("Software\\Kettlewing\\Varnix\\empty.dll").empty());
}

TEST_F(RendererTest, AdvancedDoesNothingWithoutASelectedPlugin) {
    RunMainDialog([](HWND dialog) {
        host::Click(dialog, IDC_ADVANCED); // a dialog opening here would find no user
        EXPECT_EQ(host::LiveGlobalBlocks(), 0);
    });
}

TEST_F(RendererOptionsTest, AKeyThatCannotBeCreatedSavesNothing) {
    host::FailKeyCreation(true);
    RunAdvanced([](HWND dialog) {
        // Gives OK an edited value, so a save is really attempted against the failing key.
        host::Type(dialog, 1000, "5");
        host::PressEnter(dialog);
    });
    EXPECT_FALSE(host::KeyExists(SoftKey));
    EXPECT_EQ(host::OpenKeyCount(), 0);
}

TEST_F(RendererOptionsTest, ADialogThatCannotBeCreatedEndsTheProgram) {
    EXPECT_EXIT(
        {
            RunMainDialog([](HWND dialog) {
                // Set only once the main dialog is open, otherwise the failure would hit that
                // dialog instead. The whole block runs in the death test's child process, so the
                // setting does not reach later tests.
                host::FailNextDialogCreation();
                host::Click(dialog, IDC_ADVANCED);
            });
        },
        ::testing::ExitedWithCode(1), ReportedFatally("Help!"));
}

// ---- The template's bytes -------------------------------------------------------------

WORD WordAt(const BYTE* bytes, size_t offset) {
    // Copied bytewise, so the read breaks no alignment or aliasing rule at any offset.
    WORD value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Returns the offset after the terminating zero word: an empty text at 22 ends at 24, one of two
// characters at 28.
size_t SkipText(const BYTE* bytes, size_t offset) {
    while (WordAt(bytes, offset) != 0) {
        offset += 2;
    }
    return offset + 2;
}

size_t AlignedTo4(size_t offset) {
    // Rounds up and leaves multiples of 4 alone: 26 becomes 28, 28 stays 28.
    return (offset + 3) & ~size_t{3};
}

// The offset just past the last item, found by walking the template's variable parts.
size_t TemplateEnd(const BYTE* bytes) {
    // The fixed header takes 18 bytes and the menu and class entries one word each, so the caption
    // starts at 22. This holds only while both entries are empty.
    size_t offset = SkipText(bytes, 22);  // caption
    offset = SkipText(bytes, offset + 2); // point size, typeface
    for (int item = 0; item < WordAt(bytes, 8); ++item) {
        // Items start on 4-byte boundaries. The 22 bytes are the 18-byte item header and a class
        // given as two words. With an empty text an item takes 22 + 2 + 2 = 26 bytes, and the next
        // starts at 28.
        offset = SkipText(bytes, AlignedTo4(offset) + 22) + 2; // fixed part, text, data size
    }
    return AlignedTo4(offset);
}

// Opens Advanced Settings of a plug-in with n options with labels of the given
// length and hands the bytes of the template it was built from to check.
template <typename Check> void WithTemplate(int n, size_t labelLength, Check check) {
    std::vector<std::string> labels;
    for (int i = 0; i < n; ++i) {
        // The number in front tells the labels apart, and the cut keeps the length exact: option
        // 99 at length 49 is "99" and 47 times L, while length 0 gives an empty label.
        labels.push_back(
            (std::to_string(i) + std::string(labelLength, 'L')).substr(0, labelLength));
    }
    std::vector<RendererOption> options;
    // A second loop, because the pointers are valid only once labels has stopped growing; growth
    // would move the strings.
    for (const std::string& label : labels) {
        options.push_back({label.c_str(), 0, 0, 0});
    }
    // The null pointer ends the table. An empty label does not, since its pointer is not null.
    options.push_back({nullptr, 0, 0, 0});
    // A test may call this several times, so the host starts afresh and item 0 is the plug-in of
    // this call.
    host::Reset();
    PublishedInfo().options = options.data();
    AddPlugin("soft.dll", Accepts);
    RunAdvanced([&](HWND dialog) {
        // The entry hangs on the main dialog, which owns the options dialog. The bytes are looked
        // at while that dialog is open and the block is locked, so check must not keep the
        // pointer.
        const HGLOBAL block = EntryOfItem(host::Owner(dialog), 0)->optionsTemplate;
        check(static_cast<const BYTE*>(GlobalLock(block)));
        GlobalUnlock(block);
        host::PressEscape(dialog);
    });
}

// The bytes up to the usual block's end that the template leaves alone are zero
// (reading them also proves that the block is that large).
void ExpectZeroUpTo1024(const BYTE* bytes, size_t end) {
    // Does nothing when the template already reaches 1024 bytes or more.
    for (size_t offset = end; offset < 1024; ++offset) {
        ASSERT_EQ(bytes[offset], 0) << "at " << offset;
    }
}

using RendererOptionsTemplate = RendererTest;

TEST_F(RendererOptionsTemplate, AnEmptyTableTakes160BytesForTheHeaderAndTheButtons) {
    WithTemplate(0, 0, [](const BYTE* bytes) {
        EXPECT_EQ(TemplateEnd(bytes), 160u);
        EXPECT_EQ(WordAt(bytes, 8), 2);    // items
        EXPECT_EQ(WordAt(bytes, 14), 128); // width
        EXPECT_EQ(WordAt(bytes, 16), 22);  // height
        // The two buttons start at 88 and 120, and an item's id lies 16 bytes into its header.
        EXPECT_EQ(WordAt(bytes, 88 + 16), IDOK);
        EXPECT_EQ(WordAt(bytes, 120 + 16), IDCANCEL);
        ExpectZeroUpTo1024(bytes, 160);
    });
    EXPECT_EQ(host::LiveGlobalBlocks(), 0);
}

// Each option takes 28 bytes for its field and 26 + 2L, rounded up to 4, for a label
// of L characters: the usual block holds exactly this many; one more option gets a
// larger block, and the whole template is still there.
TEST_F(RendererOptionsTemplate, FillsTheUsualBlockAndGrowsPastIt) {
    struct Room {
        size_t labelLength;
        int fits;
    };
    // Per option these take 56, 76 and 152 bytes. With the 160 fixed bytes, 15, 11 and 5 options
    // end at 1000, 996 and 920; one more gives 1056, 1072 and 1072, past 1024.
    for (Room room : {Room{0, 15}, Room{10, 11}, Room{49, 5}}) {
        SCOPED_TRACE("labels of " + std::to_string(room.labelLength));
        size_t perOption = 28 + AlignedTo4(26 + 2 * room.labelLength);
        WithTemplate(room.fits, room.labelLength, [&](const BYTE* bytes) {
            EXPECT_EQ(TemplateEnd(bytes), 160 + room.fits * perOption);
            ExpectZeroUpTo1024(bytes, TemplateEnd(bytes));
        });
        int more = room.fits + 1;
        WithTemplate(more, room.labelLength, [&](const BYTE* bytes) {
            EXPECT_EQ(TemplateEnd(bytes), 160 + more * perOption);
            EXPECT_GT(TemplateEnd(bytes), 1024u);
            // Reads the grown template a second way, so a wrong count, height or last button shows
            // up even when the end offset is right.
            host::DialogInfo info =
                host::DescribeTemplate(reinterpret_cast<LPCDLGTEMPLATEA>(bytes));
            ASSERT_EQ(info.controls.size(), 2u * more + 2);
            EXPECT_EQ(info.cy, 22 + 16 * more);
            EXPECT_EQ(info.controls.back().id, IDCANCEL);
            EXPECT_EQ(info.controls.back().y, 4 + 16 * more);
        });
        EXPECT_EQ(host::LiveGlobalBlocks(), 0); // the blocks that were too small are freed
    }
}

TEST_F(RendererOptionsTemplate, ALargeTableIsBuiltWhole) {
    WithTemplate(100, 49, [](const BYTE* bytes) {
        host::DialogInfo info = host::DescribeTemplate(reinterpret_cast<LPCDLGTEMPLATEA>(bytes));
        ASSERT_EQ(info.controls.size(), 202u);
        // Option 99 has its label at 198 and its field at 199, with id 1000 + 99. At 152 bytes per
        // option the template takes 160 + 15200 = 15360 bytes.
        EXPECT_EQ(info.controls[199].id, 1099);
        EXPECT_EQ(info.controls[199].y, 4 + 16 * 99);
        EXPECT_EQ(info.controls[198].text, "99" + std::string(47, 'L'));
        EXPECT_EQ(info.cy, 22 + 16 * 100);
    });
}

} // namespace
