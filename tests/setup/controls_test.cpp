// SPDX-License-Identifier: BSD-2-Clause
#include "bindings_fixture.h"

#include "bindings.h"
#include "controls.h"
#include "host.h"
#include "resource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ControlsTest = BindingsTest;

// Runs the Controls dialog as the main dialog would, with user acting on it.
void RunControls(host::User user) {
    host::QueueUser(std::move(user));
    RunControlsDialog(nullptr);
}

// The Controls dialog as it opens with the bindings of the moment.
host::DialogInfo DescribeControlsDialog() {
    host::DialogInfo info;
    RunControls([&](HWND dialog) {
        info = host::Describe(dialog);
        host::PressEnter(dialog);
    });
    return info;
}

std::vector<int> FieldIds(const host::DialogInfo& dialog) {
    std::vector<int> ids;
    for (const host::Control& control : dialog.controls) {
        if (control.className == "EDIT") {
            ids.push_back(control.id);
        }
    }
    return ids;
}

// The fields follow the bindings of the moment the dialog opens, not the defaults.
TEST_F(ControlsTest, DialogHasAFieldForEachOfferedButton) {
    struct Case {
        std::vector<int> mouse, joystick;
        std::vector<int> fieldIds;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2, 3, 2},
         {0, 7, 1, 3, 2},
         {1100, 1200, 1101, 1201, 1102, 1202, 1103, 1203, 1104, 1204}},
        {{-2, -2, -2, -2, -2}, {-2, -2, -2, -2, -2}, {}},
        {{-2, 1, 2, 3, -2}, {0, -2, -1, 3, -2}, {1200, 1101, 1102, 1202, 1103, 1203}},
    };
    for (const Case& c : cases) {
        std::copy(c.mouse.begin(), c.mouse.end(), MouseButtonBindings);
        std::copy(c.joystick.begin(), c.joystick.end(), JoystickButtonBindings);
        const host::DialogInfo dialog = DescribeControlsDialog();
        EXPECT_EQ(FieldIds(dialog), c.fieldIds);
        ASSERT_EQ(dialog.controls.size(), 34 + c.fieldIds.size());
        EXPECT_EQ(dialog.controls.back().text, "&Close"); // the largest template fits its block
        EXPECT_EQ(dialog.cy, 220);
    }
}

TEST_F(ControlsTest, OpensFilledWithTheBindings) {
    KeyBindings[0] = 187; // F1, a key the picture lacks
    KeyBindings[10] = 999;
    MouseButtonBindings[1] = NoButton;
    Switches[UseMouse] = 0;
    Switches[UseJoystick] = 1;
    Switches[DigitalJoystick] = 1;
    const int blocks = host::LiveGlobalBlocks();
    RunControls([](HWND dialog) {
        const host::DialogInfo info = host::Describe(dialog);
        EXPECT_EQ(info.caption, "Controls");
        EXPECT_EQ(info.controls.size(), 42u);
        const char* names[] = {"F1",    "Ctrl", "Up", "Dn", "Lft",    "Rt",
                               "Shift", "Alt",  ",",  ".",  "Unknown"};
        for (int k = 0; k < 11; ++k) {
            EXPECT_EQ(host::Text(dialog, 1001 + 2 * k), names[k]) << "key action " << k;
        }
        const std::vector<std::pair<int, std::string>> fields = {
            {1100, "0"}, {1101, "-1"}, {1102, "2"}, {1103, "3"},
            {1200, "0"}, {1202, "1"},  {1203, "3"}, {1204, "2"}};
        for (const auto& [id, text] : fields) {
            EXPECT_EQ(host::Text(dialog, id), text) << "field " << id;
            EXPECT_EQ(host::TextLimit(dialog, id), 2) << "field " << id;
        }
        EXPECT_FALSE(host::IsChecked(dialog, IDC_USE_MOUSE));
        EXPECT_TRUE(host::IsChecked(dialog, IDC_USE_JOYSTICK));
        EXPECT_FALSE(host::IsChecked(dialog, IDC_ANALOGUE_JOYSTICK));
        host::PressEnter(dialog);
    });
    EXPECT_EQ(host::LiveGlobalBlocks(), blocks);
}

// What the user leaves in a field, and what the binding becomes on closing.
struct FieldCase {
    int id;
    int before;        // the binding when the dialog opens
    const char* typed; // null: the field is left alone
    int after;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << "field " << c.id << " showing " << c.before << ", typed \""
         << (c.typed ? c.typed : "(untouched)") << "\", expecting " << c.after;
}

// A row's name for ctest and --gtest_filter: the field and what is typed into it.
std::string FieldCaseName(const ::testing::TestParamInfo<FieldCase>& info) {
    const FieldCase& c = info.param;
    const std::string typed =
        !c.typed ? "untouched" : (*c.typed ? std::string("typed_") + c.typed : "emptied");
    return "field_" + std::to_string(c.id) + "_" + typed;
}

class ControlsFieldTest : public ControlsTest, public ::testing::WithParamInterface<FieldCase> {};

int& BindingOfField(int id) {
    return id < 1200 ? MouseButtonBindings[id - 1100] : JoystickButtonBindings[id - 1200];
}

TEST_P(ControlsFieldTest, ClosingStoresTheFieldWithinItsRange) {
    const FieldCase c = GetParam();
    for (bool escape : {false, true}) { // Escape stores exactly as "&Close" does
        BindingOfField(c.id) = c.before;
        RunControls([&](HWND dialog) {
            if (c.typed) {
                host::Type(dialog, c.id, c.typed);
            }
            if (escape) {
                host::PressEscape(dialog);
            } else {
                host::Click(dialog, IDOK);
            }
        });
        EXPECT_EQ(BindingOfField(c.id), c.after) << (escape ? "Escape" : "&Close");
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ControlsFieldTest,
                         ::testing::Values(FieldCase{1100, 0, "3", 3}, FieldCase{1100, 0, "4", -1},
                                           FieldCase{1103, 3, "99", -1}, FieldCase{1101, 1, "", 0},
                                           FieldCase{1102, -1, nullptr, -1},
                                           FieldCase{1200, 0, "31", 31},
                                           FieldCase{1200, 0, "32", -1}, FieldCase{1204, 2, "", 0},
                                           FieldCase{1202, -1, nullptr, -1},
                                           FieldCase{1203, 40, nullptr, -1}),
                         FieldCaseName);

TEST_F(ControlsTest, ButtonsNotOfferedHaveNoFieldAndStayNotOffered) {
    MouseButtonBindings[0] = ButtonNotOffered;
    RunControls([](HWND dialog) {
        for (const host::Control& control : host::Describe(dialog).controls) {
            EXPECT_NE(control.id, 1100);
        }
        EXPECT_EQ(host::Describe(dialog).controls.size(), 41u);
        host::PressEscape(dialog);
    });
    EXPECT_EQ(MouseButtonBindings[0], ButtonNotOffered);
    EXPECT_EQ(MouseButtonBindings[4], ButtonNotOffered);
    EXPECT_EQ(JoystickButtonBindings[1], ButtonNotOffered);
}

TEST_F(ControlsTest, SwitchBoxesStoreTheirStateOnClosing) {
    struct Case {
        int useMouse, useJoystick, digital; // before
        int clicked;                        // 0: none
        int afterUseMouse, afterUseJoystick, afterDigital;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 0, 0},
        {1, 0, 0, IDC_USE_MOUSE, 0, 0, 0},
        {1, 0, 0, IDC_USE_JOYSTICK, 1, 1, 0},
        {1, 0, 0, IDC_ANALOGUE_JOYSTICK, 1, 0, 1},
        {0, 1, 1, IDC_ANALOGUE_JOYSTICK, 0, 1, 0},
        {5, 7, 9, 0, 1, 1, 1}, // any other number shows as its truth and closes as 0 or 1
    };
    for (const Case& c : cases) {
        Switches[UseMouse] = c.useMouse;
        Switches[UseJoystick] = c.useJoystick;
        Switches[DigitalJoystick] = c.digital;
        RunControls([&](HWND dialog) {
            if (c.clicked) {
                host::Click(dialog, c.clicked);
            }
            host::PressEnter(dialog);
        });
        EXPECT_EQ(Switches[UseMouse], c.afterUseMouse) << "clicked " << c.clicked;
        EXPECT_EQ(Switches[UseJoystick], c.afterUseJoystick) << "clicked " << c.clicked;
        EXPECT_EQ(Switches[DigitalJoystick], c.afterDigital) << "clicked " << c.clicked;
    }
}

// Only a click on a key action's button does anything; were any of these to open
// the picker, the host would fail the test for the dialog that has no user.
TEST_F(ControlsTest, CommandsOfOtherControlsAreIgnored) {
    RunControls([](HWND dialog) {
        for (int id : {0, 999, 1001, 1021, 1022, 1023, 1100, 1200, 101, 102, 103}) {
            EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0), FALSE)
                << "control " << id;
        }
        // A key button's other notifications, and the fields' EN_CHANGE (0x300).
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, 1), 0), FALSE);
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1100, 0x300), 0), FALSE);
        host::PressEnter(dialog);
    });
    EXPECT_EQ(KeyBindings[0], 32);
}

TEST_F(ControlsTest, DialogThatCannotBeCreatedChangesNothingAndFreesItsBlock) {
    const int blocks = host::LiveGlobalBlocks();
    MouseButtonBindings[0] = 9;
    host::FailNextDialogCreation();
    RunControlsDialog(nullptr);
    EXPECT_EQ(MouseButtonBindings[0], 9);
    EXPECT_EQ(Switches[UseMouse], 1);
    EXPECT_EQ(host::LiveGlobalBlocks(), blocks);
}

TEST_F(ControlsTest, BlockThatCannotBeAllocatedEndsTheProgram) {
    EXPECT_EXIT(
        {
            host::FailGlobalAlloc(true);
            RunControlsDialog(nullptr);
        },
        ::testing::ExitedWithCode(1), ReportedFatally("Unable to allocate memory"));
}

} // namespace
