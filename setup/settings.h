// SPDX-License-Identifier: BSD-2-Clause
// The settings store: every value the setup program keeps, in the registry below
// HKEY_CURRENT_USER. Reads that fail yield the caller's default; writes that fail
// are ignored. Keys are opened and closed within one load or save.
#pragma once

#include "platform.h"

// An open key; null stands for an absent key, on which every read yields its default.
typedef HKEY SettingsKey;

extern const char MainKeyPath[];    // "Software\Kettlewing\Varnix"
extern const char NetgameKeyPath[]; // "Software\Kettlewing\Varnix\Netgame"

SettingsKey OpenSettingsKey(const char* path);                  // for reading; null on any failure
SettingsKey CreateSettingsKey(const char* path, REGSAM access); // null on failure
void CloseSettingsKey(SettingsKey key);

int ReadDwordSetting(SettingsKey key, const char* name, int defaultValue);
// Fills destination (size bytes, NUL included) with a stored REG_SZ text that fits,
// or leaves it unchanged.
void ReadStringSetting(SettingsKey key, const char* name, char* destination, DWORD size);
// True when a REG_SZ text is stored under name whose characters (up to its first NUL)
// do not all fit in size bytes with a NUL: ReadStringSetting would show it cut or not
// at all. Any other value, or none, fits.
bool StoredTextTooLong(SettingsKey key, const char* name, DWORD size);
LONG WriteDwordSetting(SettingsKey key, const char* name, int value);
LONG WriteStringSetting(SettingsKey key, const char* name, const char* text);
