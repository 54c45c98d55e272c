// SPDX-License-Identifier: BSD-2-Clause
// The in-memory registry below HKEY_CURRENT_USER: keys by path, values with their
// types and exact byte sizes, handles with their access rights.
#include "model.h"

#include <cstring>

using hostmodel::Lower;
using hostmodel::Model;
using hostmodel::RegistryKey;

namespace {

// The key path a handle and a relative path name; empty when the parent is no key.
bool ResolvePath(HKEY parent, LPCSTR path, std::string& full) {
    // A null path counts as an empty one and names the parent key itself.
    std::string relative = path ? path : "";
    if (parent == HKEY_CURRENT_USER) {
        full = Lower(relative);
        return true;
    }
    auto open = Model().openKeys.find(parent);
    if (open == Model().openKeys.end()) {
        hostmodel::Problem("registry call on a key handle that is not open");
        return false;
    }
    // The stored path is already in lower case. A handle to "software\app" with "Sub" gives
    // "software\app\sub", the form in which the keys map is indexed.
    full = relative.empty() ? open->second->path : open->second->path + "\\" + Lower(relative);
    return true;
}

RegistryKey& CreateKeyChain(const std::string& path) {
    std::string::size_type end = 0;
    do {
        // Each pass takes one more component: "Software\App" gives "Software", then, with no
        // backslash left, the whole path. The search starts one past the last separator so that it
        // is not found again.
        end = path.find('\\', end + 1);
        std::string prefix = path.substr(0, end);
        auto& key = Model().keys[Lower(prefix)];
        // Only a key just added has no path yet, so the spelling of the first write is kept.
        if (key.path.empty()) {
            key.path = prefix;
        }
    } while (end != std::string::npos);
    return Model().keys[Lower(path)];
}

// Each open gets a handle of its own with its own access rights, even for a key that is already
// open, and each must be closed.
HKEY NewHandle(const std::string& path, REGSAM access) {
    auto key = std::make_unique<HostKey>(HostKey{Lower(path), access});
    HKEY handle = key.get();
    Model().openKeys[handle] = std::move(key);
    return handle;
}

HostKey* OpenHandle(HKEY key) {
    auto open = Model().openKeys.find(key);
    if (open == Model().openKeys.end()) {
        // A null key is not reported here. Callers turn it into ERROR_INVALID_HANDLE, and
        // RegCloseKey reports it itself.
        if (key) {
            hostmodel::Problem("registry call on a key handle that is not open");
        }
        return nullptr;
    }
    return open->second.get();
}

// The result points into the key's vector, so it must not be kept across the adding of a value to
// that key.
std::pair<std::string, host::RegistryValue>* FindValue(const std::string& path,
                                                       const std::string& name) {
    auto key = Model().keys.find(Lower(path));
    if (key == Model().keys.end()) {
        return nullptr;
    }
    for (auto& value : key->second.values) {
        if (hostmodel::SameIgnoringCase(value.first, name)) {
            return &value;
        }
    }
    return nullptr;
}

void StoreValue(const std::string& path, const std::string& name, DWORD type,
                std::vector<BYTE> data) {
    if (auto* value = FindValue(path, name)) {
        // Overwriting replaces type and data but keeps the value's place and the spelling of its
        // name.
        value->second = {type, std::move(data)};
        return;
    }
    CreateKeyChain(path).values.push_back({name, {type, std::move(data)}});
}

} // namespace

LONG RegOpenKeyExA(HKEY parent, LPCSTR path, DWORD, REGSAM access, PHKEY result) {
    std::string full;
    if (!result || !ResolvePath(parent, path, full)) {
        return ERROR_INVALID_HANDLE;
    }
    if (!Model().keys.count(full)) {
        *result = nullptr;
        return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(full, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY parent, LPCSTR path, DWORD, LPSTR, DWORD, REGSAM access,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    std::string full;
    if (!result || !ResolvePath(parent, path, full)) {
        return ERROR_INVALID_HANDLE;
    }
    // Tested before any key is made, so a refused call leaves the registry as it was.
    if (Model().failKeyCreation) {
        *result = nullptr;
        return ERROR_ACCESS_DENIED;
    }
    // Must be read before CreateKeyChain adds the key, or the disposition would report each key as
    // existing.
    bool existed = Model().keys.count(full) != 0;
    // Below HKEY_CURRENT_USER the caller's spelling is passed on for the keys to keep. Below
    // another handle only the lower-case full path is at hand.
    CreateKeyChain(path && parent == HKEY_CURRENT_USER ? std::string(path) : full);
    if (disposition) {
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    }
    *result = NewHandle(full, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    HostKey* open = OpenHandle(key);
    if (!open) {
        return ERROR_INVALID_HANDLE;
    }
    if (!(open->access & KEY_QUERY_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    auto* value = FindValue(open->path, name ? name : "");
    if (!value) {
        return ERROR_FILE_NOT_FOUND;
    }
    const host::RegistryValue& stored = value->second;
    if (type) {
        *type = stored.type;
    }
    // The size goes in as the buffer's room and comes out as the stored size, so the room is read
    // before it is overwritten.
    DWORD room = size ? *size : 0;
    if (size) {
        *size = static_cast<DWORD>(stored.data.size());
    }
    // Without a buffer the call only asks for type and size, and succeeds.
    if (!data) {
        return ERROR_SUCCESS;
    }
    // Nothing is copied when the room is short, but the caller already has the size to retry with:
    // 5 stored bytes and room for 4 give ERROR_MORE_DATA and a size of 5.
    if (room < stored.data.size()) {
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which std::memcpy must not be given even for
    // zero bytes.
    if (!stored.data.empty()) {
        std::memcpy(data, stored.data.data(), stored.data.size());
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    HostKey* open = OpenHandle(key);
    if (!open) {
        return ERROR_INVALID_HANDLE;
    }
    if (!(open->access & KEY_SET_VALUE)) {
        return ERROR_ACCESS_DENIED;
    }
    // Exactly the given number of bytes is stored. No NUL is added, so a string has one only if
    // the caller counted it in the size.
    StoreValue(open->path, name ? name : "", type, std::vector<BYTE>(data, data + size));
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    if (!OpenHandle(key)) {
        // OpenHandle has already reported a stale handle but stays silent on null, so null is
        // reported here.
        if (!key) {
            hostmodel::Problem("RegCloseKey of a null key");
        }
        return ERROR_INVALID_HANDLE;
    }
    Model().openKeys.erase(key);
    return ERROR_SUCCESS;
}

namespace host {

void SetValue(const std::string& keyPath, const std::string& name, DWORD type,
              std::vector<BYTE> data) {
    StoreValue(keyPath, name, type, std::move(data));
}

void SetDword(const std::string& keyPath, const std::string& name, DWORD value) {
    // Lowest byte first, as Windows stores a REG_DWORD: 0x00000102 becomes 02 01 00 00.
    SetValue(keyPath, name, REG_DWORD,
             {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
              static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)});
}

void SetString(const std::string& keyPath, const std::string& name, const std::string& text,
               DWORD type) {
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);
    SetValue(keyPath, name, type, std::move(data));
}

std::optional<RegistryValue> GetValue(const std::string& keyPath, const std::string& name) {
    if (auto* value = FindValue(keyPath, name)) {
        return value->second;
    }
    return std::nullopt;
}

std::optional<DWORD> GetDword(const std::string& keyPath, const std::string& name) {
    auto value = GetValue(keyPath, name);
    if (!value || value->type != REG_DWORD || value->data.size() != 4) {
        return std::nullopt;
    }
    const std::vector<BYTE>& d = value->data;
    // Each byte is widened before its shift. As a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return DWORD(d[0]) | DWORD(d[1]) << 8 | DWORD(d[2]) << 16 | DWORD(d[3]) << 24;
}

// The stored text up to its first NUL; a REG_SZ value only.
std::optional<std::string> GetString(const std::string& keyPath, const std::string& name) {
    auto value = GetValue(keyPath, name);
    // Text that SetString stored under another type, such as REG_EXPAND_SZ, is not returned here;
    // GetValue gives its bytes.
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    std::string text(value->data.begin(), value->data.end());
    // Data without a NUL is returned whole, since find then gives npos.
    return text.substr(0, text.find('\0'));
}

bool KeyExists(const std::string& keyPath) {
    return Model().keys.count(Lower(keyPath)) != 0;
}

// A missing key and a key without values both give an empty list; KeyExists tells them apart.
std::vector<std::string> ValueNames(const std::string& keyPath) {
    std::vector<std::string> names;
    auto key = Model().keys.find(Lower(keyPath));
    if (key != Model().keys.end()) {
        for (const auto& value : key->second.values) {
            names.push_back(value.first);
        }
    }
    return names;
}

int OpenKeyCount() {
    return static_cast<int>(Model().openKeys.size());
}

void FailKeyCreation(bool fail) {
    Model().failKeyCreation = fail;
}

} // namespace host
