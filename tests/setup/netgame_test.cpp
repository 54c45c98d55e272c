// SPDX-License-Identifier: BSD-2-Clause
// The Netgame Settings dialog, opened as a user opens it: from the real main dialog by
// checking its Netgame box. The main dialog's user then leaves with Exit, which writes
// nothing, so every value in the registry afterwards was written by this dialog.
#include "host_fixture.h"
#include "main_dialog.h"
#include "resource.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const int NodeIds[] = {220, 221, 222, 223, 224, 225, 226};
const int FlagButtonIds[] = {IDC_DRONE,       IDC_VIEW_BACK,  IDC_VIEW_LEFT,  IDC_VIEW_RIGHT,
                             IDC_COOPERATIVE, IDC_DEATHMATCH, IDC_DEATHMATCH2};

std::vector<BYTE> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string NodeName(int node) {
    return "Node" + std::to_string(node);
}

std::vector<int> CheckedFlagButtons(HWND dialog) {
    std::vector<int> checked;
    for (int id : FlagButtonIds) {
        if (host::IsChecked(dialog, id)) {
            checked.push_back(id);
        }
    }
    return checked;
}

class NetgameDialog : public HostTest {
  protected:
    // Runs the main dialog; its user checks Netgame, which opens the Netgame dialog for
    // each of the given users in turn (unchecking and re-checking the box in between),
    // then leaves with Exit.
    void RunFromMainDialog(std::vector<host::User> netgameUsers) {
        host::QueueUser([this, count = netgameUsers.size()](HWND dialog) {
            mainDialog = dialog;
            for (size_t opening = 0; opening < count; ++opening) {
                if (opening > 0) {
                    host::Click(dialog, IDC_NETGAME); // unchecks: opens nothing
                }
                host::Click(dialog, IDC_NETGAME);
            }
            host::Click(dialog, IDCANCEL);
        });
        for (host::User& user : netgameUsers) {
            host::QueueUser(std::move(user));
        }
        EXPECT_EQ(SetupMain(nullptr), 0);
    }

    void Run(host::User user) { RunFromMainDialog({std::move(user)}); }

    std::optional<DWORD> Stored(const char* name) { return host::GetDword(NetgameKeyPath, name); }

    HWND mainDialog = nullptr;
};

TEST_F(NetgameDialog, WithoutAKeyShowsTheDefaultsAndOkWritesThemAll) {
    Run([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, IDC_PLAYER), "1");
        EXPECT_EQ(host::Text(dialog, IDC_NUM_PLAYERS), "2");
        EXPECT_EQ(host::Text(dialog, IDC_PORT), "1638");
        for (int id : NodeIds) {
            EXPECT_EQ(host::Text(dialog, id), "") << id;
        }
        EXPECT_EQ(CheckedFlagButtons(dialog), std::vector<int>{IDC_COOPERATIVE});
        host::Click(dialog, IDOK);
    });

    EXPECT_TRUE(host::KeyExists(MainKeyPath));
    EXPECT_EQ(host::ValueNames(MainKeyPath), std::vector<std::string>{});
    std::vector<std::string> expectedOrder = {"NumPlayers", "Player", "Port"};
    for (int node = 0; node < 7; ++node) {
        expectedOrder.push_back(NodeName(node));
    }
    expectedOrder.push_back("Flags");
    EXPECT_EQ(host::ValueNames(NetgameKeyPath), expectedOrder);
    EXPECT_EQ(Stored("NumPlayers"), 2u);
    EXPECT_EQ(Stored("Player"), 1u);
    EXPECT_EQ(Stored("Port"), 1638u);
    for (int node = 0; node < 7; ++node) {
        EXPECT_EQ(host::GetString(NetgameKeyPath, NodeName(node)), "") << node;
    }
    EXPECT_EQ(Stored("Flags"), 0u);
}

TEST_F(NetgameDialog, ShowsStoredValuesInTheirFieldsAndSavesThemBackUnchanged) {
    host::SetDword(NetgameKeyPath, "NumPlayers", 12);
    host::SetDword(NetgameKeyPath, "Player", 3);
    host::SetDword(NetgameKeyPath, "Port", 0xFFFFFFFF);
    for (int node = 0; node < 7; ++node) {
        host::SetString(NetgameKeyPath, NodeName(node), "host" + std::to_string(node + 1));
    }

    Run([](HWND dialog) {
        // The one-character limit holds for typing only.
        EXPECT_EQ(host::Text(dialog, IDC_NUM_PLAYERS), "12");
        EXPECT_EQ(host::Text(dialog, IDC_PLAYER), "3");
        EXPECT_EQ(host::Text(dialog, IDC_PORT), "4294967295");
        for (int node = 0; node < 7; ++node) {
            EXPECT_EQ(host::Text(dialog, NodeIds[node]), "host" + std::to_string(node + 1));
        }
        host::PressEnter(dialog);
    });

    EXPECT_EQ(Stored("NumPlayers"), 12u);
    EXPECT_EQ(Stored("Player"), 3u);
    EXPECT_EQ(Stored("Port"), 0xFFFFFFFFu);
    for (int node = 0; node < 7; ++node) {
        EXPECT_EQ(host::GetString(NetgameKeyPath, NodeName(node)),
                  "host" + std::to_string(node + 1));
    }
}

TEST_F(NetgameDialog, TypingIsLimitedToOneDigitForThePlayersAndDigitsForTheNumbers) {
    Run([](HWND dialog) {
        EXPECT_EQ(host::TextLimit(dialog, IDC_PLAYER), 1);
        EXPECT_EQ(host::TextLimit(dialog, IDC_NUM_PLAYERS), 1);
        EXPECT_EQ(host::TextLimit(dialog, IDC_PORT), 0);
        host::Type(dialog, IDC_PLAYER, "34");
        host::Type(dialog, IDC_NUM_PLAYERS, "");
        host::Type(dialog, IDC_PORT, "27015");
        EXPECT_EQ(host::Text(dialog, IDC_PLAYER), "3");
        host::Click(dialog, IDOK);
    });

    EXPECT_EQ(Stored("Player"), 3u);
    EXPECT_EQ(Stored("NumPlayers"), 0u); // an empty field saves 0
    EXPECT_EQ(Stored("Port"), 27015u);
}

TEST_F(NetgameDialog, NodeTextsUpTo255CharactersGoBothWays) {
    const std::string longest(255, 'a');
    const std::string tooLong(300, 'b');
    host::SetString(NetgameKeyPath, "Node1", longest);

    Run([&](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, 221), longest);
        host::Type(dialog, 226, tooLong);
        host::Click(dialog, IDOK);
    });

    EXPECT_EQ(host::GetString(NetgameKeyPath, "Node1"), longest);
    EXPECT_EQ(host::GetString(NetgameKeyPath, "Node6"), std::string(255, 'b'));
}

// A stored node text longer than a field shows (256 characters, or 256 bytes without
// a NUL) cannot be shown: the field stays empty and the text survives an OK that
// leaves the field alone. What the user types replaces it.
TEST_F(NetgameDialog, ANodeTooLongToShowIsKeptUnlessTheUserTypesOne) {
    const std::string tooLong(300, 'b');
    const std::string noRoomForNul(256, 'c');
    host::SetString(NetgameKeyPath, "Node2", tooLong);
    host::SetString(NetgameKeyPath, "Node3", tooLong);
    host::SetString(NetgameKeyPath, "Node4", tooLong);
    host::SetValue(NetgameKeyPath, "Node5", REG_SZ, Bytes(noRoomForNul));

    Run([&](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, 222), "");
        EXPECT_EQ(host::Text(dialog, 225), std::string(255, 'c'));
        host::Type(dialog, 223, "typed");
        host::Type(dialog, 224, "");
        host::Click(dialog, IDOK);
    });

    EXPECT_EQ(host::GetString(NetgameKeyPath, "Node2"), tooLong);
    EXPECT_EQ(host::GetString(NetgameKeyPath, "Node3"), "typed");
    EXPECT_EQ(host::GetString(NetgameKeyPath, "Node4"), "");
    EXPECT_EQ(host::GetValue(NetgameKeyPath, "Node5")->data, Bytes(noRoomForNul));
    EXPECT_EQ(Stored("Flags"), 0u); // the rest was saved
}

// How the view boxes and game mode are shown from a stored "Flags" and saved back.
struct FlagCase {
    const char* name;
    std::optional<DWORD> stored;
    std::vector<int> shown; // the checked boxes and buttons once loaded
    std::vector<int> clicks;
    DWORD saved;
};

const FlagCase FlagCases[] = {
    {"DroneWithBack", std::nullopt, {IDC_COOPERATIVE}, {IDC_DRONE, IDC_VIEW_BACK}, 0x09},
    {"DroneAlone", std::nullopt, {IDC_COOPERATIVE}, {IDC_DRONE}, 0x01},
    {"RightAloneChecksDrone", std::nullopt, {IDC_COOPERATIVE}, {IDC_VIEW_RIGHT}, 0x05},
    {"DroneLeftDeathmatch2",
     std::nullopt,
     {IDC_COOPERATIVE},
     {IDC_DRONE, IDC_VIEW_LEFT, IDC_DEATHMATCH2},
     0x23},
    {"DeathmatchThenCoOperative",
     std::nullopt,
     {IDC_COOPERATIVE},
     {IDC_DEATHMATCH, IDC_COOPERATIVE},
     0x00},
    {"StoredDeathmatch", 0x10, {IDC_DEATHMATCH}, {}, 0x10},
    {"StoredBothModesPicksDeathmatch2", 0x30, {IDC_DEATHMATCH2}, {}, 0x20},
    {"StoredLeftAndBackWithoutDrone",
     0x0A,
     {IDC_VIEW_BACK, IDC_VIEW_LEFT, IDC_COOPERATIVE},
     {},
     0x08},
    {"StoredLeftAndRightKeepsLeft",
     0x07,
     {IDC_DRONE, IDC_VIEW_LEFT, IDC_VIEW_RIGHT, IDC_COOPERATIVE},
     {},
     0x03},
    {"StoredUnknownBitsAreDropped", 0xFFFFFF40, {IDC_COOPERATIVE}, {}, 0x00},
    // Unchecking a view leaves Drone and the other views alone.
    {"UncheckingBackWithoutDrone",
     0x0A,
     {IDC_VIEW_BACK, IDC_VIEW_LEFT, IDC_COOPERATIVE},
     {IDC_VIEW_BACK},
     0x02},
    // Unchecking Drone clears every view, however many were stored.
    {"DroneOffClearsAllThreeViews",
     0x0E,
     {IDC_VIEW_BACK, IDC_VIEW_LEFT, IDC_VIEW_RIGHT, IDC_COOPERATIVE},
     {IDC_DRONE, IDC_DRONE},
     0x00},
};

void PrintTo(const FlagCase& flagCase, std::ostream* out) {
    *out << flagCase.name;
}

class NetgameFlags : public NetgameDialog, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(NetgameFlags, AreShownAndSaved) {
    const FlagCase& flagCase = GetParam();
    if (flagCase.stored) {
        host::SetDword(NetgameKeyPath, "Flags", *flagCase.stored);
    }

    Run([&](HWND dialog) {
        EXPECT_EQ(CheckedFlagButtons(dialog), flagCase.shown);
        for (int id : flagCase.clicks) {
            host::Click(dialog, id);
        }
        host::Click(dialog, IDOK);
    });

    EXPECT_EQ(Stored("Flags"), flagCase.saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetgameFlags, ::testing::ValuesIn(FlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetgameDialog, ViewBoxesExcludeOneAnotherAndNeedDrone) {
    Run([](HWND dialog) {
        struct Step {
            int click;
            std::vector<int> checked; // afterwards, among the flag buttons
        };
        const Step steps[] = {
            {IDC_VIEW_BACK, {IDC_DRONE, IDC_VIEW_BACK, IDC_COOPERATIVE}},
            {IDC_VIEW_LEFT, {IDC_DRONE, IDC_VIEW_LEFT, IDC_COOPERATIVE}},
            {IDC_VIEW_LEFT, {IDC_DRONE, IDC_COOPERATIVE}}, // unchecking keeps Drone
            {IDC_VIEW_RIGHT, {IDC_DRONE, IDC_VIEW_RIGHT, IDC_COOPERATIVE}},
            {IDC_DRONE, {IDC_COOPERATIVE}},            // unchecking Drone clears the view
            {IDC_DRONE, {IDC_DRONE, IDC_COOPERATIVE}}, // Drone needs no view
            {IDC_DEATHMATCH, {IDC_DRONE, IDC_DEATHMATCH}},
        };
        for (const Step& step : steps) {
            host::Click(dialog, step.click);
            EXPECT_EQ(CheckedFlagButtons(dialog), step.checked) << "after clicking " << step.click;
        }
        host::PressEscape(dialog);
    });
}

TEST_F(NetgameDialog, CancelAndEscapeLeaveTheKeyAsItWas) {
    host::SetDword(NetgameKeyPath, "Port", 5000);
    for (auto leave : {+[](HWND dialog) { host::Click(dialog, IDCANCEL); },
                       +[](HWND dialog) { host::PressEscape(dialog); }}) {
        Run([&](HWND dialog) {
            host::Type(dialog, IDC_PORT, "6000");
            host::Click(dialog, IDC_DEATHMATCH);
            leave(dialog);
        });
        EXPECT_EQ(host::ValueNames(NetgameKeyPath), std::vector<std::string>{"Port"});
        EXPECT_EQ(Stored("Port"), 5000u);
    }
}

TEST_F(NetgameDialog, CancelWithoutAKeyCreatesNone) {
    Run([](HWND dialog) { host::Click(dialog, IDCANCEL); });
    EXPECT_FALSE(host::KeyExists(MainKeyPath));
}

TEST_F(NetgameDialog, OkStillClosesWhenTheKeyCannotBeCreated) {
    host::FailKeyCreation(true);
    bool pressedOk = false;
    Run([&](HWND dialog) {
        host::Type(dialog, IDC_PORT, "6000");
        host::Click(dialog, IDOK);
        pressedOk = true;
    });
    EXPECT_TRUE(pressedOk);
    EXPECT_FALSE(host::KeyExists(MainKeyPath));
}

TEST_F(NetgameDialog, IsOwnedByTheMainDialogAndOpensOnlyWhenTheBoxIsChecked) {
    HWND owner = nullptr;
    // Each opening needs a check of the box: the uncheck in between opens no dialog,
    // which would find no user queued for it.
    RunFromMainDialog({
        [&](HWND dialog) {
            owner = host::Owner(dialog);
            host::Type(dialog, IDC_PORT, "2000");
            host::Click(dialog, IDOK);
        },
        [](HWND dialog) {
            // A second opening reads what the first one saved.
            EXPECT_EQ(host::Text(dialog, IDC_PORT), "2000");
            host::Click(dialog, IDCANCEL);
        },
    });
    EXPECT_EQ(owner, mainDialog);
}

} // namespace
