// SPDX-License-Identifier: BSD-2-Clause
#include "bindings.h"

#include <cstdio>

// Holds the game's key, button and switch settings in global arrays and moves them between there
// and a settings key. The constant tables give each setting's name and default, and entry k of an
// array belongs to row k of its table, so reordering a table changes what an index means.
// LoadBindings fills the arrays and SaveBindings writes them back under the same names.
const KeyAction KeyActionTable[KeyActionCount] = {
    {"use", 32},         // Space
    {"fire", 0x9D},      // Ctrl
    {"up", 0xAD},        // up arrow
    {"down", 0xAF},      // down arrow
    {"left", 0xAC},      // left arrow
    {"right", 0xAE},     // right arrow
    {"run", 0xB6},       // Shift
    {"strafe", 0xB8},    // Alt
    {"strafeleft", 44},  // ","
    {"straferight", 46}, // "."
    {"autorun", 0xBA},   // Caps Lock
};

// The mouse has no "run" button and the joystick no "forward" button unless the
// registry gives them one.
const ButtonAction ButtonActionTable[ButtonActionCount] = {
    {"fire", 0, 0}, {"forward", 1, ButtonNotOffered}, {"strafe", 2, 1},
    {"use", 3, 3},  {"run", ButtonNotOffered, 2},
};

// These names are used whole as value names, with no prefix such as "key_".
const SwitchSetting SwitchTable[SwitchCount] = {
    {"use_mouse", 1},
    {"use_joystick", 0},
    {"DigiJoy", 0},
};

// Zero until LoadBindings runs; a save before that would store 0 for every key.
int KeyBindings[KeyActionCount];
int MouseButtonBindings[ButtonActionCount];
int JoystickButtonBindings[ButtonActionCount];
int Switches[SwitchCount];

namespace {

// The longest name, "mouseb_straferight", takes 19 bytes.
constexpr int ValueNameSize = 32;

// Builds a value name in place: "key_%s" with "fire" gives "key_fire". As a temporary it lives to
// the end of the full expression, so its text stays valid during the call it is passed to.
struct ValueName {
    char text[ValueNameSize];
    ValueName(const char* format, const char* action) {
        std::snprintf(text, sizeof text, format, action);
    }
};

int ReadBinding(SettingsKey key, const char* format, const char* action, int defaultValue) {
    return ReadDwordSetting(key, ValueName(format, action).text, defaultValue);
}

// A button that the device does not offer keeps whatever the registry holds.
void WriteButtonBinding(SettingsKey key, const char* format, const char* action, int button) {
    // Example: with no joyb_forward in the registry, loading yields ButtonNotOffered from the
    // table, and saving then adds no such value.
    if (button != ButtonNotOffered) {
        WriteDwordSetting(key, ValueName(format, action).text, button);
    }
}

} // namespace

void LoadBindings(SettingsKey key) {
    for (int k = 0; k < KeyActionCount; ++k) {
        const KeyAction& row = KeyActionTable[k];
        KeyBindings[k] = ReadBinding(key, "key_%s", row.name, row.defaultKey);
    }
    for (int k = 0; k < ButtonActionCount; ++k) {
        const ButtonAction& row = ButtonActionTable[k];
        // Both devices share the row's action name and differ in prefix: "fire" is read from
        // mouseb_fire and joyb_fire.
        MouseButtonBindings[k] = ReadBinding(key, "mouseb_%s", row.name, row.mouseDefault);
        JoystickButtonBindings[k] = ReadBinding(key, "joyb_%s", row.name, row.joystickDefault);
    }
    for (int s = 0; s < SwitchCount; ++s) {
        Switches[s] = ReadDwordSetting(key, SwitchTable[s].valueName, SwitchTable[s].defaultValue);
    }
}

void SaveBindings(SettingsKey key) {
    for (int k = 0; k < KeyActionCount; ++k) {
        // Keys have no "not offered" marker, so each one is written, defaults included.
        WriteDwordSetting(key, ValueName("key_%s", KeyActionTable[k].name).text, KeyBindings[k]);
    }
    for (int k = 0; k < ButtonActionCount; ++k) {
        const char* action = ButtonActionTable[k].name;
        WriteButtonBinding(key, "mouseb_%s", action, MouseButtonBindings[k]);
        WriteButtonBinding(key, "joyb_%s", action, JoystickButtonBindings[k]);
    }
    for (int s = 0; s < SwitchCount; ++s) {
        WriteDwordSetting(key, SwitchTable[s].valueName, Switches[s]);
    }
}
