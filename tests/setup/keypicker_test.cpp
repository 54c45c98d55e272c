// SPDX-License-Identifier: BSD-2-Clause
#include "bindings_fixture.h"

#include "bindings.h"
#include "controls.h"
#include "host.h"
#include "resource.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using KeyPickerTest = BindingsTest;

// The picker as it opens from the Controls dialog's first key button.
host::DialogInfo DescribeKeyPicker() {
    host::DialogInfo info;
    // Users are taken in the order they are queued. The Controls dialog opens first and gets this
    // one, whose click then opens the picker, which gets the next.
    host::QueueUser([](HWND controls) {
        host::Click(controls, 1000);
        host::PressEnter(controls);
    });
    host::QueueUser([&](HWND picker) {
        // The description has to be copied out while the picker is open. Capturing by reference is
        // sound here because RunControlsDialog returns before `info` goes out of scope.
        info = host::Describe(picker);
        host::PressEscape(picker);
    });
    RunControlsDialog(nullptr);
    return info;
}

// The key name the Controls dialog shows for its first key action after the key
// button with this id was picked for it.
std::string NameShownAfterPicking(int keyId) {
    std::string shown;
    host::QueueUser([&](HWND controls) {
        host::Click(controls, 1000);
        // The click on the key button returns only after the picker has closed, so this reads the
        // name as the pick left it, before the Controls dialog ends.
        shown = host::Text(controls, 1001);
        host::PressEnter(controls);
    });
    host::QueueUser([keyId](HWND picker) { host::Click(picker, keyId); });
    RunControlsDialog(nullptr);
    return shown;
}

// The picture itself is a golden layout (layout_test.cpp); here every key of it, picked,
// binds the key whose name it shows.
TEST_F(KeyPickerTest, EveryKeyPicksTheKeyItNames) {
    const host::DialogInfo dialog = DescribeKeyPicker();
    // An assertion that stops the test: with an empty description the loop below would check
    // nothing and still pass.
    ASSERT_EQ(dialog.controls.size(), 81u);
    for (const host::Control& item : dialog.controls) {
        // 999 is no code that a key of the picture binds. Setting it before each pick keeps the
        // previous key's result from passing for this one's.
        KeyBindings[0] = 999;
        EXPECT_EQ(NameShownAfterPicking(item.id), item.text) << "id " << item.id;
    }
}

// Reads as a keyboard: five rows, keys in order without overlapping, 4 units apart at
// least, and every row as wide as the dialog.
TEST_F(KeyPickerTest, RowsDoNotOverlapAndAllEndAtTheRightEdge) {
    const host::DialogInfo dialog = DescribeKeyPicker();
    // The map sorts the rows by their top edge, so they are visited from top to bottom. Within a
    // row the keys keep the order of the description, which the overlap check below relies on.
    std::map<int, std::vector<host::Control>> rows;
    for (const host::Control& item : dialog.controls) {
        rows[item.y].push_back(item);
    }
    EXPECT_EQ(rows.size(), 5u);
    int expectedTop = 4;
    for (const auto& [top, keys] : rows) {
        EXPECT_EQ(top, expectedTop);
        // The five rows must therefore start at 4, 22, 40, 58 and 76.
        expectedTop += 18;
        for (size_t i = 1; i < keys.size(); ++i) {
            // For example, a key at x 4 that is 18 wide needs its right neighbour at 26 or beyond.
            EXPECT_GE(keys[i].x, keys[i - 1].x + keys[i - 1].cx + 4) << keys[i].text;
        }
        const host::Control& last = keys.back(); // appended from left to right
        EXPECT_EQ(last.x + last.cx, 396) << "row at " << top;
    }
}

// Action k has its key button at id 1000 + 2k and the name beside it at 1001 + 2k, so action 6
// uses 1012 and 1013. Keys 1069 and 1082 are separate buttons that bind the same code, 182.
TEST_F(KeyPickerTest, PickedKeyBecomesTheBindingAndItsNameShowsAtOnce) {
    struct Case {
        int k;
        int keyId;
        int keyCode;
        const char* name;
    };
    const Case cases[] = {
        {0, 1095, 32, "Space"}, {6, 1069, 182, "Shift"}, {6, 1082, 182, "Shift"},
        {1, 1020, 47, "/"},     {3, 1025, 'q', "Q"},     {10, 1011, '0', "0"},
        {1, 1084, 173, "Up"}, // the key of "up": two actions may share a key
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not once per case. Without this call the
        // earlier cases' picks would still be bound and fail the check of the other actions.
        SetUp();
        // No case expects 'z', so the pick itself has to write the code. Action 0 already has 32
        // by default, which is just what the first case picks.
        KeyBindings[c.k] = 'z';
        const int blocks = host::LiveGlobalBlocks();
        std::string shown;
        host::QueueUser([&](HWND controls) {
            host::Click(controls, 1000 + 2 * c.k);
            shown = host::Text(controls, 1001 + 2 * c.k);
            host::PressEnter(controls);
        });
        host::QueueUser([&](HWND picker) {
            EXPECT_EQ(host::Describe(picker).caption, "Select Key");
            host::Click(picker, c.keyId);
        });
        RunControlsDialog(nullptr);
        EXPECT_EQ(KeyBindings[c.k], c.keyCode) << "key " << c.keyId;
        EXPECT_EQ(shown, c.name) << "key " << c.keyId;
        // As many global blocks are live as before the dialog ran, so opening the picker and
        // picking a key leaves no memory behind.
        EXPECT_EQ(host::LiveGlobalBlocks(), blocks);
        for (int other = 0; other < KeyActionCount; ++other) {
            if (other != c.k) {
                // A pick writes to its own action only, even when another action already uses the
                // same key.
                EXPECT_EQ(KeyBindings[other], KeyActionTable[other].defaultKey);
            }
        }
    }
}

TEST_F(KeyPickerTest, PickerIsOwnedByTheControlsDialog) {
    HWND controlsDialog = nullptr;
    host::QueueUser([&](HWND controls) {
        // Stored before the click, because the picker's user runs during that click and compares
        // its owner with this handle.
        controlsDialog = controls;
        host::Click(controls, 1000);
        host::PressEnter(controls);
    });
    host::QueueUser([&](HWND picker) {
        EXPECT_EQ(host::Owner(picker), controlsDialog);
        EXPECT_EQ(host::Describe(picker).controls.size(), 81u);
        host::PressEscape(picker);
    });
    RunControlsDialog(nullptr);
}

// Leaving the picker without a pick keeps the binding and its shown name.
TEST_F(KeyPickerTest, NoPickChangesNothing) {
    const std::vector<std::pair<const char*, host::User>> ways = {
        {"Escape", [](HWND picker) { host::PressEscape(picker); }},
        {"Enter, then Escape",
         [](HWND picker) {
             host::PressEnter(picker); // no default button: IDOK, which is ignored
             host::PressEscape(picker);
         }},
    };
    for (const auto& [way, picker] : ways) {
        SetUp();
        const int blocks = host::LiveGlobalBlocks();
        std::string shown;
        host::QueueUser([&](HWND controls) {
            // Action 4, so the button is 1008 and the name 1009. Its default, 0xAC, shown as
            // "Lft", is what has to survive.
            host::Click(controls, 1000 + 2 * 4);
            shown = host::Text(controls, 1001 + 2 * 4);
            host::PressEnter(controls);
        });
        host::QueueUser(picker);
        RunControlsDialog(nullptr);
        EXPECT_EQ(KeyBindings[4], 0xAC) << way;
        EXPECT_EQ(shown, "Lft") << way;
        EXPECT_EQ(host::LiveGlobalBlocks(), blocks) << way;
    }
}

TEST_F(KeyPickerTest, PickerThatCannotBeCreatedChangesNothing) {
    const int blocks = host::LiveGlobalBlocks();
    std::string shown;
    host::QueueUser([&](HWND controls) {
        // Requested from inside the Controls dialog, which is already open, so the next creation
        // to fail is the picker's. No user is queued for the picker, as none would be taken.
        host::FailNextDialogCreation();
        host::Click(controls, 1000);
        shown = host::Text(controls, 1001);
        host::PressEnter(controls);
    });
    RunControlsDialog(nullptr);
    EXPECT_EQ(KeyBindings[0], 32);
    EXPECT_EQ(shown, "Space");
    EXPECT_EQ(host::LiveGlobalBlocks(), blocks);
}

TEST_F(KeyPickerTest, KeyOutsideThePictureShowsByNameUntilAPickReplacesIt) {
    // 187 is 0xBB, the code named F1. The stored value reaches KeyBindings only through
    // LoadBindings, so it is loaded explicitly before the dialog runs.
    host::SetDword(MainKeyPath, "key_use", 187);
    SettingsKey key = OpenSettingsKey(MainKeyPath);
    LoadBindings(key);
    CloseSettingsKey(key);
    std::string before, after;
    host::QueueUser([&](HWND controls) {
        before = host::Text(controls, 1001);
        host::Click(controls, 1000);
        after = host::Text(controls, 1001);
        host::PressEnter(controls);
    });
    host::QueueUser([](HWND picker) { host::Click(picker, 1025); });
    RunControlsDialog(nullptr);
    EXPECT_EQ(before, "F1");
    EXPECT_EQ(after, "Q");
    EXPECT_EQ(KeyBindings[0], 'q');
}

TEST_F(KeyPickerTest, BlockThatCannotBeAllocatedEndsTheProgram) {
    // The statement runs in a child process, so neither the exit nor the failing allocator affects
    // the tests that follow.
    EXPECT_EXIT(
        {
            host::QueueUser([](HWND controls) {
                // Switched on only once the Controls dialog is open, so that the allocation that
                // fails is one made by the click.
                host::FailGlobalAlloc(true);
                host::Click(controls, 1000);
            });
            RunControlsDialog(nullptr);
        },
        ::testing::ExitedWithCode(1), ReportedFatally("Unable to allocate memory"));
}

} // namespace
