// SPDX-License-Identifier: BSD-2-Clause
// Lets the end-to-end tests watch a test plug-in: each event is appended as one
// line to "plugins.log" in the current directory. Kernel calls only, so it is safe
// from DllMain.
#pragma once

#include <windows.h>

#include <cstring>

inline void AppendPluginLog(const char* plugin, const char* event) {
    HANDLE file = CreateFileA("plugins.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written;
    WriteFile(file, plugin, static_cast<DWORD>(std::strlen(plugin)), &written, nullptr);
    WriteFile(file, " ", 1, &written, nullptr);
    WriteFile(file, event, static_cast<DWORD>(std::strlen(event)), &written, nullptr);
    WriteFile(file, "\n", 1, &written, nullptr);
    CloseHandle(file);
}
