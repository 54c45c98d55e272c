// SPDX-License-Identifier: BSD-2-Clause
// The settings store: one registry key per load or save below HKEY_CURRENT_USER, 32-bit
// numbers (REG_DWORD) and texts (REG_SZ); a failed read yields the caller's default.
#include "settings.h"

#include "little_endian.h"

#include <cstring>
#include <vector>

// Wraps registry access for one load or save: a key is opened or created, passed to the read and
// write functions as a handle, then closed by the caller. Opening turns a failure into a null key,
// which the reads and CloseSettingsKey accept, so a missing key needs no check in between. Writes
// hand back the registry's own status.
const char MainKeyPath[] = "Software\\Kettlewing\\Varnix";
const char NetgameKeyPath[] = "Software\\Kettlewing\\Varnix\\Netgame";

namespace {

// The longest text the store reads, its NUL included.
constexpr DWORD StringReadLimit = 1024;

} // namespace

SettingsKey OpenSettingsKey(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

SettingsKey CreateSettingsKey(const char* path, REGSAM access) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

void CloseSettingsKey(SettingsKey key) {
    if (key) {
        RegCloseKey(key);
    }
}

// A value that is not exactly 4 bytes of REG_DWORD is not a number of ours.
int ReadDwordSetting(SettingsKey key, const char* name, int defaultValue) {
    if (!key) {
        return defaultValue;
    }
    BYTE data[4];
    DWORD type = REG_NONE;
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data) {
        return defaultValue;
    }
    return static_cast<int>(ReadLittleEndian32(data));
}

void ReadStringSetting(SettingsKey key, const char* name, char* destination, DWORD size) {
    if (!key || size == 0) {
        return;
    }
    char data[StringReadLimit];
    DWORD type = REG_NONE;
    // The query is offered no more than the caller can hold. With size 256, a 300-byte text makes
    // the query fail, and destination keeps what the caller put there.
    DWORD stored = size < StringReadLimit ? size : StringReadLimit;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &stored) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return;
    }
    DWORD length = 0;
    // The registry does not guarantee a NUL in REG_SZ data, so the scan also stops at the bytes
    // returned and leaves room for the NUL added below.
    while (length < stored && length < size - 1 && data[length] != '\0') {
        ++length;
    }
    std::memcpy(destination, data, length);
    destination[length] = '\0';
}

bool StoredTextTooLong(SettingsKey key, const char* name, DWORD size) {
    DWORD type = REG_NONE;
    DWORD stored = 0;
    // Asks for the size alone. Fewer than size bytes hold at most size - 1 characters, which fit.
    if (!key || RegQueryValueExA(key, name, nullptr, &type, nullptr, &stored) != ERROR_SUCCESS ||
        type != REG_SZ || stored < size) {
        return false;
    }
    std::vector<char> data(stored);
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &stored) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    std::size_t length = 0;
    while (length < stored && data[length] != '\0') {
        ++length;
    }
    // With size 256, 300 stored bytes whose first NUL is at index 10 fit; 256 characters and a NUL
    // do not.
    return length >= size;
}

LONG WriteDwordSetting(SettingsKey key, const char* name, int value) {
    BYTE data[4];
    // -1 is written as four FF bytes, which ReadDwordSetting casts back to -1.
    WriteLittleEndian32(data, static_cast<uint32_t>(value));
    return RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof data);
}

LONG WriteStringSetting(SettingsKey key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}
