// SPDX-License-Identifier: BSD-2-Clause
// In-process rendering plug-ins for the unit tests: library files whose export,
// cleanup, loading and unloading append to one event list, so a test reads the
// whole order of what the setup program did with them.
#pragma once

#include "host.h"
#include "host_fixture.h"
#include "main_dialog.h"
#include "renderers.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace renderer_test {

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// What every accepting plug-in of a test publishes; a test sets its option table.
inline RendererInfo& PublishedInfo() {
    static RendererInfo info{};
    return info;
}

// What the last call of an export saw, to check the query it was handed.
struct QuerySeen {
    RendererQuery* address = nullptr;
    RendererQuery contents{};
    INT_PTR reserved = -1;
};

inline QuerySeen& LastQuery() {
    static QuerySeen seen;
    return seen;
}

inline void WINAPI LogCleanup() {
    Events().push_back("cleanup");
}

inline void SeeQuery(RendererQuery* query, INT_PTR reserved) {
    LastQuery() = {query, *query, reserved};
    Events().push_back("query");
}

inline int WINAPI Accepts(RendererQuery* query, INT_PTR reserved) {
    SeeQuery(query, reserved);
    query->info = &PublishedInfo();
    return 0;
}

inline int WINAPI AcceptsWithCleanup(RendererQuery* query, INT_PTR reserved) {
    query->cleanup = LogCleanup;
    return Accepts(query, reserved);
}

inline int WINAPI AcceptsWithoutInfo(RendererQuery* query, INT_PTR reserved) {
    SeeQuery(query, reserved);
    return 0;
}

inline int WINAPI AcceptsWithoutOptions(RendererQuery* query, INT_PTR reserved) {
    static const RendererInfo NoOptions = {{0, 0}, nullptr};
    SeeQuery(query, reserved);
    query->info = &NoOptions;
    return 0;
}

inline int WINAPI DeclinesWithCleanup(RendererQuery* query, INT_PTR reserved) {
    SeeQuery(query, reserved);
    query->cleanup = LogCleanup;
    return 1;
}

inline FARPROC Export(RendererApi api) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(api));
}

// A DLL file whose loading and unloading are logged under its name; with a null
// api it has no "GorgeAPI" export.
inline void AddPlugin(const std::string& file, RendererApi api) {
    host::Library library;
    if (api) {
        library.exports[VARNIX_PLUGIN_API_NAME] = Export(api);
    }
    library.onLoad = [file] { Events().push_back("load " + file); };
    library.onUnload = [file] { Events().push_back("unload " + file); };
    host::AddFile(file, library);
}

// Runs the setup program's main dialog: `user` acts on it, then Exit closes it,
// which releases every plug-in.
inline void RunMainDialog(const host::User& user) {
    host::QueueUser([user](HWND dialog) {
        user(dialog);
        host::Click(dialog, IDCANCEL);
    });
    SetupMain(nullptr);
}

// Picks the plug-in at `item` in the main dialog and presses Advanced...; `user`
// then acts on the options dialog.
inline void RunAdvanced(const host::User& user, int item = 0) {
    RunMainDialog([&](HWND dialog) {
        host::PickComboItem(dialog, IDC_DLL, item);
        host::QueueUser(user);
        host::Click(dialog, IDC_ADVANCED);
    });
}

inline RendererEntry* EntryOfItem(HWND mainDialog, int index) {
    return reinterpret_cast<RendererEntry*>(
        SendDlgItemMessageA(mainDialog, IDC_DLL, CB_GETITEMDATA, index, 0));
}

class RendererTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        Events().clear();
        PublishedInfo() = {};
        LastQuery() = {};
    }
};

} // namespace renderer_test
