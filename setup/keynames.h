// SPDX-License-Identifier: BSD-2-Clause
// Key codes and their names. A key code is the game's own: a letter is its lower-case
// ASCII code, a digit its ASCII code, every other key the code given in KeyNameTable.
#pragma once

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
