// SPDX-License-Identifier: BSD-2-Clause
// The Windows side of the shared cases: they run against the real platform (Wine in
// the end-to-end run).
#include "calls_check.h"

#include <string>
#include <vector>

namespace calls {

namespace {

std::vector<std::string> filesAdded;

} // namespace

const char* const RunsOn = "windows";

void ResetState() {
    RegDeleteTreeA(HKEY_CURRENT_USER, CasesKey);
    for (const std::string& name : filesAdded) {
        DeleteFileA(name.c_str());
    }
    filesAdded.clear();
}

void AddFile(const char* name) {
    HANDLE file =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK_NUMBER(file != INVALID_HANDLE_VALUE, true);
    CloseHandle(file);
    filesAdded.push_back(name);
}

void Click(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

// The whole text selected, then one character after the other, as keys would give them.
void Type(HWND dialog, int id, const char* text) {
    SendDlgItemMessageA(dialog, id, EM_SETSEL, 0, -1);
    for (const char* c = text; *c; ++c) {
        SendDlgItemMessageA(dialog, id, WM_CHAR, static_cast<unsigned char>(*c), 1);
    }
}

} // namespace calls
