// SPDX-License-Identifier: BSD-2-Clause
// The game's control bindings: key, mouse and joystick bindings and three switches,
// their defaults, and their load and save with the main settings.
// One program-wide model, changed in memory by the Controls dialog and the key
// picker and written to the registry only when the main dialog saves.
#pragma once

#include "settings.h"

// Each stored value has one row in a constant table that gives its name and its
// default; the live values are apart, in the arrays below, indexed like the rows.

constexpr int KeyActionCount = 11;
constexpr int ButtonActionCount = 5;

// A button binding: a button number, or one of these.
constexpr int ButtonNotOffered = -2; // the action has no button on this device
constexpr int NoButton = -1;         // no button assigned

struct KeyAction {
    const char* name; // suffix of "key_%s"
    int defaultKey;
};
// The key actions in order; row k is the Controls dialog's key action k.
extern const KeyAction KeyActionTable[KeyActionCount];

struct ButtonAction {
    const char* name; // suffix of "mouseb_%s" and "joyb_%s"
    int mouseDefault;
    int joystickDefault;
};
// The button actions in order, indexing both button arrays.
extern const ButtonAction ButtonActionTable[ButtonActionCount];

// The switches, indexing SwitchTable and Switches.
enum Switch { UseMouse, UseJoystick, DigitalJoystick, SwitchCount };

struct SwitchSetting {
    const char* valueName;
    int defaultValue;
};
// "use_mouse" (1 when in use), "use_joystick" (1 when in use), "DigiJoy" (1 digital,
// 0 analogue).
extern const SwitchSetting SwitchTable[SwitchCount];

extern int KeyBindings[KeyActionCount];               // key codes
extern int MouseButtonBindings[ButtonActionCount];    // 0 to 3, NoButton or ButtonNotOffered
extern int JoystickButtonBindings[ButtonActionCount]; // 0 to 31, NoButton or ButtonNotOffered
extern int Switches[SwitchCount];

// Fills the live values from the main key; a null key gives every value its default.
void LoadBindings(SettingsKey key);
// Writes the live values to the main key; a button binding of ButtonNotOffered is not
// written.
void SaveBindings(SettingsKey key);
