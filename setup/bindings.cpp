#include "bindings.h"

#include <cstdio>

KeyBinding KeyBindingTable[KeyActionCount + 1] = {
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
    {nullptr, 0},
};

// 0xFE in a byte is ButtonNotOffered: the mouse has no "run" button and the
// joystick no "forward" button unless the registry gives them one.
const ButtonBinding ButtonBindingTable[ButtonActionCount + 1] = {
    {"fire", 0x0000}, {"forward", 0xFE01}, {"strafe", 0x0102},
    {"use", 0x0303},  {"run", 0x02FE},     {nullptr, 0},
};

int MouseButtonBindings[ButtonActionCount];
int JoystickButtonBindings[ButtonActionCount];
int UseMouse;
int UseJoystick;
int DigitalJoystick;

namespace {

int MouseDefault(const ButtonBinding& row) {
    return static_cast<signed char>(row.defaults & 0xFF);
}

int JoystickDefault(const ButtonBinding& row) {
    return static_cast<signed char>((row.defaults >> 8) & 0xFF);
}

// The longest name, "mouseb_straferight", takes 19 bytes.
constexpr int ValueNameSize = 32;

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
    if (button != ButtonNotOffered)
        WriteDwordSetting(key, ValueName(format, action).text, button);
}

} // namespace

void LoadBindings(SettingsKey key) {
    for (KeyBinding* row = KeyBindingTable; row->action; ++row)
        row->keyCode = ReadBinding(key, "key_%s", row->action, row->keyCode);
    for (int k = 0; ButtonBindingTable[k].action; ++k) {
        const ButtonBinding& row = ButtonBindingTable[k];
        MouseButtonBindings[k] = ReadBinding(key, "mouseb_%s", row.action, MouseDefault(row));
        JoystickButtonBindings[k] = ReadBinding(key, "joyb_%s", row.action, JoystickDefault(row));
    }
    UseMouse = ReadDwordSetting(key, "use_mouse", 1);
    UseJoystick = ReadDwordSetting(key, "use_joystick", 0);
    DigitalJoystick = ReadDwordSetting(key, "DigiJoy", 0);
}

void SaveBindings(SettingsKey key) {
    for (const KeyBinding* row = KeyBindingTable; row->action; ++row)
        WriteDwordSetting(key, ValueName("key_%s", row->action).text, row->keyCode);
    for (int k = 0; ButtonBindingTable[k].action; ++k) {
        const char* action = ButtonBindingTable[k].action;
        WriteButtonBinding(key, "mouseb_%s", action, MouseButtonBindings[k]);
        WriteButtonBinding(key, "joyb_%s", action, JoystickButtonBindings[k]);
    }
    WriteDwordSetting(key, "use_mouse", UseMouse);
    WriteDwordSetting(key, "use_joystick", UseJoystick);
    WriteDwordSetting(key, "DigiJoy", DigitalJoystick);
}
