// The game's control bindings: key, mouse and joystick bindings and three switches,
// their defaults, the key names, and their load and save with the main settings.
// One program-wide model, changed in memory by the Controls dialog and the key
// picker and written to the registry only when the main dialog saves.
#ifndef VARNIX_SETUP_BINDINGS_H
#define VARNIX_SETUP_BINDINGS_H

#include "settings.h"

// ---- Key codes and their names ---------------------------------------------------
//
// A key code is the game's own: a letter is its lower-case ASCII code, a digit its
// ASCII code, every other key the code given in KeyNameTable.

// A key name with its terminating zero fits in this many bytes ("Unknown" is longest).
constexpr int KeyNameSize = 8;

struct KeyNameRow {
    int keyCode;
    const char* name; // null in the end row
};
extern const KeyNameRow KeyNameTable[];

// Writes the display name of a key code into destination (at least KeyNameSize bytes):
// "A" to "Z", "0" to "9", the name in KeyNameTable, or "Unknown".
void KeyName(int keyCode, char* destination);

// ---- The bindings ----------------------------------------------------------------

constexpr int KeyActionCount = 11;
constexpr int ButtonActionCount = 5;

// A button binding: a button number, or one of these.
constexpr int ButtonNotOffered = -2; // the action has no button on this device
constexpr int NoButton = -1;         // no button assigned

struct KeyBinding {
    const char* action; // suffix of "key_%s"; null in the end row
    int keyCode;        // the live binding: starts as the default, then loaded and picked
};
// The key actions in order; row k is the Controls dialog's key action k.
extern KeyBinding KeyBindingTable[KeyActionCount + 1];

struct ButtonBinding {
    const char* action; // suffix of "mouseb_%s" and "joyb_%s"; null in the end row
    DWORD defaults;     // low byte: mouse default, second byte: joystick default, signed
};
// The button actions in order, indexing both button arrays.
extern const ButtonBinding ButtonBindingTable[ButtonActionCount + 1];

extern int MouseButtonBindings[ButtonActionCount];    // 0 to 3, NoButton or ButtonNotOffered
extern int JoystickButtonBindings[ButtonActionCount]; // 0 to 31, NoButton or ButtonNotOffered
extern int UseMouse;                                  // "use_mouse", 1 when in use
extern int UseJoystick;                               // "use_joystick", 1 when in use
extern int DigitalJoystick;                           // "DigiJoy", 1 digital, 0 analogue

// Fills the model from the main key; a null key gives every value its default.
void LoadBindings(SettingsKey key);
// Writes the model to the main key; a button binding of ButtonNotOffered is not written.
void SaveBindings(SettingsKey key);

#endif
