// SPDX-License-Identifier: BSD-2-Clause
// Every dialog of the program, opened as a user opens it with nothing stored, against
// its golden layout (tests/golden/), which the Wine scenarios check as well.
#include "bindings_fixture.h"
#include "golden_layout.h"
#include "renderer_fixture.h"

#include "../e2e/plugins/options_table.h"

#include <string>
#include <utility>

namespace {

using renderer_test::AddPlugin;
using renderer_test::PublishedInfo;

// Runs the program; `user` acts on the main dialog, which Exit then closes.
void RunProgram(const host::User& user) {
    host::QueueUser([&](HWND mainDialog) {
        user(mainDialog);
        host::Click(mainDialog, IDCANCEL);
    });
    EXPECT_EQ(SetupMain(nullptr), 0);
}

// Clicks `id` in `owner`; the dialog that this opens goes to `user`.
void Open(HWND owner, int id, host::User user) {
    host::QueueUser(std::move(user));
    host::Click(owner, id);
}

// A user who checks the dialog against tests/golden/NAME.layout, then presses Escape.
host::User ExpectingLayout(const char* name) {
    return [name](HWND dialog) {
        golden::ExpectLayout(host::Describe(dialog), name);
        host::PressEscape(dialog);
    };
}

using LayoutTest = BindingsTest; // the Controls dialog shows the default bindings

TEST_F(LayoutTest, MainDialog) {
    RunProgram(
        [](HWND mainDialog) { golden::ExpectLayout(host::Describe(mainDialog), "main_dialog"); });
}

TEST_F(LayoutTest, NetgameSettings) {
    RunProgram([](HWND mainDialog) {
        Open(mainDialog, IDC_NETGAME, ExpectingLayout("netgame_settings"));
    });
}

TEST_F(LayoutTest, Controls) {
    RunProgram(
        [](HWND mainDialog) { Open(mainDialog, IDC_CONTROLS, ExpectingLayout("controls")); });
}

// Every key of the picture by name: a key code swapped in the program's table shows
// as a wrong name in its place.
TEST_F(LayoutTest, SelectKey) {
    RunProgram([](HWND mainDialog) {
        Open(mainDialog, IDC_CONTROLS, [](HWND controls) {
            Open(controls, IDC_KEY_BUTTON_FIRST, ExpectingLayout("select_key"));
            host::PressEscape(controls);
        });
    });
}

TEST_F(LayoutTest, AdvancedSettingsOfTheOptionsPlugin) {
    PublishedInfo().options = OptionsPluginTable;
    AddPlugin("options.dll", renderer_test::Accepts);
    RunProgram([](HWND mainDialog) {
        Open(mainDialog, IDC_ADVANCED, ExpectingLayout("advanced_settings"));
    });
}

} // namespace
