// SPDX-License-Identifier: BSD-2-Clause
#include "keynames.h"

#include "ascii.h"

#include <cstdio>

// Every key that is neither a letter nor a digit, each code once.
const KeyNameRow KeyNameTable[] = {
    {0xAE, "Rt"},  {0xAC, "Lft"},  {0xAD, "Up"},    {0xAF, "Dn"},    {27, "Escape"},
    {13, "Enter"}, {9, "Tab"},     {127, "Backsp"}, {0xFF, "Pause"}, {0xB6, "Shift"},
    {0xB8, "Alt"}, {0x9D, "Ctrl"}, {61, "+"},       {45, "-"},       {0xBA, "Caps"},
    {0xFE, "Ins"}, {0xFD, "Del"},  {0xFC, "Ho"},    {0xFB, "End"},   {0xFA, "PU"},
    {0xF9, "PD"},  {59, ";"},      {39, "'"},       {35, "#"},       {92, "\\"},
    {44, ","},     {46, "."},      {47, "/"},       {91, "["},       {93, "]"},
    {42, "*"},     {32, "Space"},  {0xBB, "F1"},    {0xBC, "F2"},    {0xBD, "F3"},
    {0xBE, "F4"},  {0xBF, "F5"},   {0xC0, "F6"},    {0xC1, "F7"},    {0xC2, "F8"},
    {0xC3, "F9"},  {0xC4, "F10"},  {0xD7, "F11"},   {0xD8, "F12"},   {0xE6, "KP0"},
    {0xE7, "KP1"}, {0xE8, "KP2"},  {0xE9, "KP3"},   {0xEA, "KP4"},   {0xEB, "KP5"},
    {0xEC, "KP6"}, {0xED, "KP7"},  {0xEE, "KP8"},   {0xEF, "KP9"},   {0, nullptr},
};

namespace {

// The one character that names a letter (in upper case) or a digit key, else 0.
char CharacterKeyName(int keyCode) {
    // Only the lower-case code counts as a letter: 97 gives "A", while 65 passes both tests here,
    // has no table row and ends as "Unknown".
    if (IsAsciiLower(keyCode)) {
        return AsciiUpper(static_cast<char>(keyCode));
    }
    if (keyCode >= '0' && keyCode <= '9') {
        return static_cast<char>(keyCode);
    }
    return '\0';
}

// Codes above 127 must arrive as positive ints: 0xAE matches as 174, not as -82.
const char* TableKeyName(int keyCode) {
    // The end row is recognised by its null name, tested before its code is compared, so key code
    // 0 gives "Unknown" and never a null pointer.
    for (const KeyNameRow* row = KeyNameTable; row->name; ++row) {
        if (row->keyCode == keyCode) {
            return row->name;
        }
    }
    return "Unknown";
}

} // namespace

// Letters and digits are tried first because KeyNameTable has no rows for them; 13 yields no
// character and is looked up as "Enter".
void KeyName(int keyCode, char* destination) {
    const char character = CharacterKeyName(keyCode);
    if (character) {
        std::snprintf(destination, KeyNameSize, "%c", character);
    } else {
        // A table name longer than 7 characters would be cut here to fit KeyNameSize.
        std::snprintf(destination, KeyNameSize, "%s", TableKeyName(keyCode));
    }
}
