// SPDX-License-Identifier: BSD-2-Clause
// The game's command line and its start.
#include "main_dialog_fixture.h"
#include "program.h"

namespace {

// Drives the real main dialog to its Save+Run end and reads the command line that this leaves in
// the global LaunchCommandLine.
class LaunchTest : public MainDialogTest {
  protected:
    // Save+Run with the Parameters text and the Netgame box; the command line built.
    static std::string CommandLineFor(const std::string& parameters, bool netgame) {
        RunMainDialog([&](HWND dialog) {
            host::Type(dialog, IDC_PARAMETERS, parameters);
            SetNetgameBox(dialog, netgame);
            host::Click(dialog, IDOK);
        });
        // Returned as a string of its own, so a later run that rebuilds LaunchCommandLine does not
        // change a result already taken.
        return LaunchCommandLine;
    }
};

struct CommandLineCase {
    std::string parameters;
    bool netgame;
    std::string expected;
};

TEST_F(LaunchTest, TheCommandLineIsTheProgramTheParametersAndNetreg) {
    // 1004 is what remains of 1023 characters after "Varnix.exe " (11) and " -netreg" (8). The
    // limit is the same without Netgame, where the longest line has 1015 characters.
    const std::string long1004(1004, 'p');
    // The parameters go in untrimmed, and the space on either side of them stays even when they
    // are empty, hence the two spaces before -netreg in the fourth case.
    const CommandLineCase cases[] = {
        {"-opt 1 2", true, "Varnix.exe -opt 1 2 -netreg"},
        {"-opt 1 2", false, "Varnix.exe -opt 1 2"},
        {"", false, "Varnix.exe "},
        {"", true, "Varnix.exe  -netreg"},
        {" spaced  ", false, "Varnix.exe  spaced  "},
        {std::string(2000, 'p'), false, "Varnix.exe " + long1004},
        {std::string(2000, 'p'), true, "Varnix.exe " + long1004 + " -netreg"},
    };
    for (const CommandLineCase& c : cases) {
        EXPECT_EQ(CommandLineFor(c.parameters, c.netgame), c.expected)
            << c.parameters.substr(0, 20) << (c.netgame ? " with netgame" : "");
    }
    // With its terminating NUL the longest command line takes 1024 bytes.
    EXPECT_EQ(CommandLineFor(std::string(2000, 'p'), true).size(), 1023u) << "fills the buffer";
}

TEST_F(LaunchTest, SaveRunStartsTheGameDetachedAndLetsItGo) {
    // Any recognisable non-null value will do: it must turn up again as the dialog's instance and
    // in ProgramInstance.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x400000);
    host::QueueUser([&](HWND dialog) {
        EXPECT_EQ(host::Describe(dialog).instance, instance);
        EXPECT_EQ(host::Owner(dialog), nullptr);
        host::Type(dialog, IDC_PARAMETERS, "-warp 1");
        host::Click(dialog, IDOK);
    });
    EXPECT_EQ(SetupMain(instance), 0);
    EXPECT_EQ(ProgramInstance, instance);
    EXPECT_TRUE(host::CommonControlsInitialised());
    auto started = host::StartedProcesses();
    // Stops the test here if nothing was started, since the next line takes the first element.
    ASSERT_EQ(started.size(), 1u);
    const host::ProcessStart& game = started[0];
    // Without an application name Windows takes the program from the first word of the command
    // line.
    EXPECT_EQ(game.application, "");
    EXPECT_EQ(game.commandLine, "Varnix.exe -warp 1");
    EXPECT_EQ(game.flags, 0x04000008u);
    EXPECT_FALSE(game.inheritHandles);
    EXPECT_TRUE(game.attributesNone);
    EXPECT_TRUE(game.environmentInherited);
    EXPECT_TRUE(game.directoryInherited);
    // The platform's own STARTUPINFOA: 68 bytes on 32-bit Windows, 104 on 64-bit.
    EXPECT_EQ(game.startupInfoSize, sizeof(void*) == 4 ? 68u : 104u);
    EXPECT_TRUE(game.startupInfoBlank);
    // Closing these handles does not end the game; it only gives up this program's references to
    // it.
    std::vector<HANDLE> closed = {game.process, game.thread};
    EXPECT_EQ(host::ClosedHandles(), closed) << "the process handle first, then the thread's";
    EXPECT_EQ(host::OpenHandleCount(), 0);
}

TEST_F(LaunchTest, AGameThatCannotStartEndsTheProgramQuietly) {
    host::FailProcessStart(true);
    host::QueueUser([](HWND dialog) { host::Click(dialog, IDOK); });
    EXPECT_EQ(SetupMain(nullptr), 0);
    // The failed attempt is recorded too, so 1 means that the start was tried once and not
    // repeated.
    EXPECT_EQ(host::StartedProcesses().size(), 1u);
    // A failed start yields no process or thread handle, so there must be nothing to close.
    EXPECT_TRUE(host::ClosedHandles().empty());
    EXPECT_TRUE(host::MessageBoxes().empty());
}

} // namespace
