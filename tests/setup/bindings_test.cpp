// SPDX-License-Identifier: BSD-2-Clause
#include "bindings_fixture.h"

#include "bindings.h"
#include "host.h"
#include "settings.h"

#include <string>
#include <vector>

namespace {

// use, fire, up, down, left, right, run, strafe, strafeleft, straferight, autorun
const std::vector<int> BuiltInKeyCodes = {32,   0x9D, 0xAD, 0xAF, 0xAC, 0xAE,
                                          0xB6, 0xB8, 44,   46,   0xBA};

// Same order as KeyActionTable and BuiltInKeyCodes, so one index serves all three. With "key_" in
// front, each name is also the name of the stored value, as the saving test builds it.
const std::vector<std::string> KeyActions = {"use",        "fire",        "up",     "down",
                                             "left",       "right",       "run",    "strafe",
                                             "strafeleft", "straferight", "autorun"};
// The position here is the index into both button arrays: 0 is fire, 4 is run. The expected lists
// for mouse and joystick below follow this order.
const std::vector<std::string> ButtonActions = {"fire", "forward", "strafe", "use", "run"};

// Copies the program-wide array into a vector, so that one EXPECT_EQ compares every element and
// prints them all on failure.
std::vector<int> Mouse() {
    return {MouseButtonBindings, MouseButtonBindings + ButtonActionCount};
}
std::vector<int> Joystick() {
    return {JoystickButtonBindings, JoystickButtonBindings + ButtonActionCount};
}
std::vector<int> KeyCodes() {
    return {KeyBindings, KeyBindings + KeyActionCount};
}

// The result of the open goes to LoadBindings unchecked, because the test of an absent key needs
// the load to run in that case too.
void LoadFromMainKey() {
    SettingsKey key = OpenSettingsKey(MainKeyPath);
    LoadBindings(key);
    CloseSettingsKey(key);
}

// A failed ASSERT_NE leaves only this helper, not the test that called it; the caller's own checks
// still run afterwards.
void SaveToMainKey() {
    SettingsKey key = CreateSettingsKey(MainKeyPath, KEY_WRITE);
    ASSERT_NE(key, nullptr);
    SaveBindings(key);
    CloseSettingsKey(key);
}

// The sizes are asserted before each loop, since the loops index the vectors by the program's
// action counts and would read past the end of a shorter one.
TEST_F(BindingsTest, TablesHoldTheActionsAndDefaultsInOrder) {
    ASSERT_EQ(BuiltInKeyCodes.size(), KeyActions.size());
    ASSERT_EQ(KeyActions.size(), static_cast<size_t>(KeyActionCount));
    for (int k = 0; k < KeyActionCount; ++k) {
        EXPECT_EQ(KeyActionTable[k].name, KeyActions[k]);
        EXPECT_EQ(KeyActionTable[k].defaultKey, BuiltInKeyCodes[k]) << KeyActions[k];
    }
    ASSERT_EQ(ButtonActions.size(), static_cast<size_t>(ButtonActionCount));
    for (int k = 0; k < ButtonActionCount; ++k) {
        EXPECT_EQ(ButtonActionTable[k].name, ButtonActions[k]);
    }
}

TEST_F(BindingsTest, AbsentOrEmptyKeyLoadsEveryDefault) {
    for (bool keyExists : {false, true}) {
        host::Reset();
        if (keyExists) {
            // Setting an unrelated value makes the key exist while it still holds no binding.
            host::SetDword(MainKeyPath, "ScreenWidth", 640);
        }
        // Whatever the arrays held before, the defaults come from the tables.
        for (int k = 0; k < KeyActionCount; ++k) {
            // SetUp has already loaded the defaults, so a load that did nothing would pass without
            // this. 77 is none of the expected defaults, so an element left alone shows up.
            KeyBindings[k] = 77;
        }
        for (int k = 0; k < ButtonActionCount; ++k) {
            MouseButtonBindings[k] = JoystickButtonBindings[k] = 77;
        }
        for (int& value : Switches) {
            value = 77;
        }

        LoadFromMainKey();

        EXPECT_EQ(KeyCodes(), BuiltInKeyCodes);
        // In the order of ButtonActions: the mouse has no button for run, the joystick none for
        // forward, and the joystick's use is 3 while its run is 2.
        EXPECT_EQ(Mouse(), (std::vector<int>{0, 1, 2, 3, ButtonNotOffered}));
        EXPECT_EQ(Joystick(), (std::vector<int>{0, ButtonNotOffered, 1, 3, 2}));
        EXPECT_EQ(Switches[UseMouse], 1);
        EXPECT_EQ(Switches[UseJoystick], 0);
        EXPECT_EQ(Switches[DigitalJoystick], 0);
        EXPECT_EQ(host::OpenKeyCount(), 0);
    }
}

// Every binding value, with numbers no check would let through: they load as stored.
struct StoredValue {
    std::string name;
    // Signed, though the registry holds a DWORD: -5 is stored as 0xFFFFFFFB and must load as -5
    // again.
    int value;
};
// Mouse and joystick alternate here, while the arrays are separate. Two values are -2 (mouseb_fire
// and joyb_use), which saving skips; the -1 of mouseb_forward is saved like any other number.
const std::vector<StoredValue> EveryBindingValue = {
    {"key_use", 187},        {"key_fire", 'f'},        {"key_up", 'w'},     {"key_down", 's'},
    {"key_left", 'a'},       {"key_right", 'd'},       {"key_run", 300},    {"key_strafe", -5},
    {"key_strafeleft", 'q'}, {"key_straferight", 'e'}, {"key_autorun", 0},  {"mouseb_fire", -2},
    {"joyb_fire", 31},       {"mouseb_forward", -1},   {"joyb_forward", 7}, {"mouseb_strafe", 9},
    {"joyb_strafe", 40},     {"mouseb_use", 0},        {"joyb_use", -2},    {"mouseb_run", 2},
    {"joyb_run", 5},         {"use_mouse", 0},         {"use_joystick", 1}, {"DigiJoy", 1},
};

void StoreEveryBindingValue() {
    for (const StoredValue& stored : EveryBindingValue) {
        host::SetDword(MainKeyPath, stored.name, static_cast<DWORD>(stored.value));
    }
}

TEST_F(BindingsTest, StoredValuesLoadAsTheyAre) {
    StoreEveryBindingValue();
    LoadFromMainKey();

    EXPECT_EQ(KeyCodes(), (std::vector<int>{187, 'f', 'w', 's', 'a', 'd', 300, -5, 'q', 'e', 0}));
    EXPECT_EQ(Mouse(), (std::vector<int>{-2, -1, 9, 0, 2}));
    EXPECT_EQ(Joystick(), (std::vector<int>{31, 7, 40, -2, 5}));
    EXPECT_EQ(Switches[UseMouse], 0);
    EXPECT_EQ(Switches[UseJoystick], 1);
    EXPECT_EQ(Switches[DigitalJoystick], 1);
}

// Each string spells a number other than the default, such as "113" against 32, so a load that
// converted text would fail here.
TEST_F(BindingsTest, ValueOfAnotherTypeLoadsTheDefault) {
    host::SetString(MainKeyPath, "key_use", "113");
    host::SetString(MainKeyPath, "mouseb_fire", "2");
    host::SetString(MainKeyPath, "use_mouse", "0");
    LoadFromMainKey();
    EXPECT_EQ(KeyBindings[0], 32);
    EXPECT_EQ(MouseButtonBindings[0], 0);
    EXPECT_EQ(Switches[UseMouse], 1);
}

TEST_F(BindingsTest, SavingTheDefaultsWritesNoButtonThatIsNotOffered) {
    SaveToMainKey();
    std::vector<std::string> expected;
    for (const std::string& action : KeyActions) {
        expected.push_back("key_" + action);
    }
    // Eleven names after the eleven keys, mouse before joystick for each action. The comparison of
    // vectors checks the order of the names too, and that nothing else was written.
    for (const char* name :
         {"mouseb_fire", "joyb_fire", "mouseb_forward", "mouseb_strafe", "joyb_strafe",
          "mouseb_use", "joyb_use", "joyb_run", "use_mouse", "use_joystick", "DigiJoy"}) {
        expected.push_back(name);
    }
    EXPECT_EQ(host::ValueNames(MainKeyPath), expected);
    EXPECT_FALSE(host::GetValue(MainKeyPath, "mouseb_run"));
    EXPECT_FALSE(host::GetValue(MainKeyPath, "joyb_forward"));
    EXPECT_EQ(host::GetDword(MainKeyPath, "key_strafeleft"), 44u);
    EXPECT_EQ(host::GetDword(MainKeyPath, "joyb_run"), 2u);
    EXPECT_EQ(host::GetDword(MainKeyPath, "use_mouse"), 1u);
    EXPECT_EQ(host::GetValue(MainKeyPath, "DigiJoy")->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(host::OpenKeyCount(), 0);
}

// Loading and saving again gives back every stored value; a stored -2 is not written
// again (a fresh registry shows that) and so stays as it was in the real one.
TEST_F(BindingsTest, LoadThenSaveGivesBackWhatWasStored) {
    StoreEveryBindingValue();
    LoadFromMainKey();
    SaveToMainKey(); // over the stored values: the -2 ones must survive untouched
    for (const StoredValue& stored : EveryBindingValue) {
        EXPECT_EQ(host::GetDword(MainKeyPath, stored.name), static_cast<DWORD>(stored.value))
            << stored.name;
    }

    // The reset empties the registry but not the binding arrays, so this save writes what the load
    // above left in them.
    host::Reset();
    SaveToMainKey();
    for (const StoredValue& stored : EveryBindingValue) {
        if (stored.value == ButtonNotOffered) {
            EXPECT_FALSE(host::GetValue(MainKeyPath, stored.name)) << stored.name;
        } else {
            EXPECT_EQ(host::GetDword(MainKeyPath, stored.name), static_cast<DWORD>(stored.value))
                << stored.name;
        }
    }
}

} // namespace
