// SPDX-License-Identifier: BSD-2-Clause
// The program's entry and the main dialog's settings: what it shows for what is
// stored, what each of its ends writes, and the choice of the rendering plug-in.
#include "main_dialog_fixture.h"
#include "renderer_fixture.h"

#include <cstring>

namespace {

TEST_F(MainDialogTest, WithNoKeyEveryControlShowsItsDefault) {
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::ComboSelection(dialog, IDC_RESOLUTION), 0);
        EXPECT_EQ(host::Text(dialog, IDC_RESOLUTION), "320x200");
        EXPECT_TRUE(host::IsChecked(dialog, IDC_FULLSCREEN));
        EXPECT_TRUE(host::IsChecked(dialog, IDC_FIX_SPRITES));
        EXPECT_FALSE(host::IsChecked(dialog, IDC_HIGH_SOUND));
        EXPECT_EQ(host::Text(dialog, IDC_HEAP_SIZE), "8");
        EXPECT_EQ(host::Text(dialog, IDC_PARAMETERS), "");
        EXPECT_FALSE(host::IsChecked(dialog, IDC_NETGAME));
        host::PressEscape(dialog);
    });
    // Leaving by Escape also shows that opening the dialog and reading its settings does not
    // create the key.
    EXPECT_FALSE(host::KeyExists(MainKeyPath)) << "Exit writes nothing";
}

// One stored value, the state its box must show, and the value that an untouched Save+Exit writes
// back.
struct CheckBoxCase {
    const char* valueName;
    int controlId;
    DWORD stored;
    bool shownChecked;
    DWORD savedBack;
};

// "InWindow" is the inverse of the Fullscreen box: 0 shows it checked and any other value
// unchecked. The save writes the state of the box and not the number read, so a stored 5 shows an
// unchecked box and comes back as 1.
TEST_F(MainDialogTest, CheckBoxesShowTheirValuesAndSaveZeroOrOne) {
    const CheckBoxCase cases[] = {
        {"InWindow", IDC_FULLSCREEN, 0, true, 0},    {"InWindow", IDC_FULLSCREEN, 1, false, 1},
        {"InWindow", IDC_FULLSCREEN, 5, false, 1},   {"FixSprites", IDC_FIX_SPRITES, 0, false, 0},
        {"FixSprites", IDC_FIX_SPRITES, 7, true, 1}, {"HighSound", IDC_HIGH_SOUND, 0, false, 0},
        {"HighSound", IDC_HIGH_SOUND, 2, true, 1},
    };
    for (const CheckBoxCase& c : cases) {
        // Leaves the case's own value as the only one stored, without what the previous case
        // saved.
        host::Reset();
        host::SetDword(MainKeyPath, c.valueName, c.stored);
        RunMainDialog([&](HWND dialog) {
            EXPECT_EQ(host::IsChecked(dialog, c.controlId), c.shownChecked)
                << c.valueName << " " << c.stored;
            host::Click(dialog, IDC_SAVE_EXIT);
        });
        EXPECT_EQ(Stored(c.valueName), c.savedBack) << c.valueName << " " << c.stored;
    }
}

// Nothing is stored, so the boxes start from their defaults: Fullscreen and Fix Sprites checked,
// High Sound not. One click flips each, and unchecking Fullscreen is what stores "InWindow" as 1.
TEST_F(MainDialogTest, ClickedCheckBoxesAreSaved) {
    RunMainDialog([](HWND dialog) {
        host::Click(dialog, IDC_FULLSCREEN);
        host::Click(dialog, IDC_FIX_SPRITES);
        host::Click(dialog, IDC_HIGH_SOUND);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("InWindow"), 1u);
    EXPECT_EQ(Stored("FixSprites"), 0u);
    EXPECT_EQ(Stored("HighSound"), 1u);
}

TEST_F(MainDialogTest, HeapSizeIsShownAndSavedUnsigned) {
    // The largest DWORD; treated as signed it would show as -1.
    host::SetDword(MainKeyPath, "HeapSize", 0xFFFFFFFFu);
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, IDC_HEAP_SIZE), "4294967295");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("HeapSize"), 0xFFFFFFFFu);

    RunMainDialog([](HWND dialog) {
        // Typing replaces the text that the field held, here the 4294967295 saved by the run
        // before, as the registry is not reset between these three runs.
        host::Type(dialog, IDC_HEAP_SIZE, "x2y4"); // the field takes only the digits
        EXPECT_EQ(host::Text(dialog, IDC_HEAP_SIZE), "24");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("HeapSize"), 24u);

    RunMainDialog([](HWND dialog) {
        host::Type(dialog, IDC_HEAP_SIZE, "");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    // 0 is really written: neither the 24 from the previous run nor the default of 8 takes its
    // place.
    EXPECT_EQ(Stored("HeapSize"), 0u) << "an empty field is no number";
}

TEST_F(MainDialogTest, SaveWritesTheMainValuesInOrder) {
    RunMainDialog([](HWND dialog) { host::Click(dialog, IDC_SAVE_EXIT); });
    std::vector<std::string> names = host::ValueNames(MainKeyPath);
    std::vector<std::string> main = {"ScreenWidth", "ScreenHeight", "InWindow",
                                     "FixSprites",  "HighSound",    "HeapSize"};
    // The save may write further values after these six, so only a minimum is required. The
    // assertion also keeps the range below from running past the end of a shorter list.
    ASSERT_GE(names.size(), main.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), main);
    EXPECT_EQ(Stored("ScreenWidth"), 320u);
    EXPECT_EQ(Stored("ScreenHeight"), 200u);
}

// Enter must act like Save+Run, and Escape like Exit. Save+Exit and Exit share the result 0, so
// only the registry tells them apart.
TEST_F(MainDialogTest, EndsReturnTheirResultsAndOnlyTheSavesWrite) {
    struct End {
        const char* what;
        void (*act)(HWND);
        INT_PTR result;
        bool saves;
    };
    const End ends[] = {
        {"Save+Run", [](HWND d) { host::Click(d, IDOK); }, 1, true},
        {"Enter", [](HWND d) { host::PressEnter(d); }, 1, true},
        {"Save+Exit", [](HWND d) { host::Click(d, IDC_SAVE_EXIT); }, 0, true},
        {"Exit", [](HWND d) { host::Click(d, IDCANCEL); }, 0, false},
        {"Escape", [](HWND d) { host::PressEscape(d); }, 0, false},
    };
    for (const End& end : ends) {
        host::Reset();
        EXPECT_EQ(RunMainDialog([&](HWND dialog) {
                      // A change is made before every end, so the ends that do not save have
                      // something to discard.
                      host::Click(dialog, IDC_HIGH_SOUND);
                      end.act(dialog);
                  }),
                  end.result)
            << end.what;
        // After the reset "HighSound" is absent, so its mere presence shows that this end wrote
        // the settings.
        EXPECT_EQ(Stored("HighSound").has_value(), end.saves) << end.what;
    }
}

TEST_F(MainDialogTest, AKeyThatCannotBeCreatedSavesNothingAndSaveRunStillEnds) {
    host::FailKeyCreation(true);
    EXPECT_EQ(RunMainDialog([](HWND dialog) {
                  host::Type(dialog, IDC_PARAMETERS, "-x");
                  host::Click(dialog, IDOK);
              }),
              1);
    EXPECT_FALSE(host::KeyExists(MainKeyPath));
    // The command line comes from the dialog's own text and not from the registry, where nothing
    // could be stored.
    EXPECT_STREQ(LaunchCommandLine, "Varnix.exe -x");
}

TEST_F(MainDialogTest, NothingStartsUnlessTheDialogEndsWithSaveRun) {
    host::QueueUser([](HWND dialog) { host::Click(dialog, IDC_SAVE_EXIT); });
    EXPECT_EQ(SetupMain(nullptr), 0);
    host::QueueUser([](HWND dialog) { host::PressEscape(dialog); });
    EXPECT_EQ(SetupMain(nullptr), 0);
    // Covers a main dialog that never opens: SetupMain still returns 0 and must not take the
    // failure for Save+Run. No user is queued, since there is no dialog to act on.
    host::FailNextDialogCreation();
    EXPECT_EQ(SetupMain(nullptr), 0);
    EXPECT_TRUE(host::StartedProcesses().empty());
}

// FALSE is how a dialog procedure leaves a message to the default handling. The messages tried are
// a notification from the edit field, a command from a label and one that is no command at all.
TEST_F(MainDialogTest, UnhandledMessagesAndCommandsReturnFalse) {
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PARAMETERS, EN_CHANGE), 0),
                  FALSE);
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESOLUTION_LABEL, 0), 0), FALSE);
        EXPECT_EQ(SendMessageA(dialog, WM_SETTEXT, 0, 0), FALSE);
        host::PressEscape(dialog);
    });
}

// The rendering plug-in choice, on the main dialog's DLL list as plug-in discovery
// fills it: one accepting plug-in per name, listed in the order of the files.
class RendererChoiceTest : public MainDialogTest {
  protected:
    // The plug-in events and the published info are shared state of renderer_test, reached by
    // reference, so they are cleared here in addition to what the base fixture sets up.
    void SetUp() override {
        MainDialogTest::SetUp();
        renderer_test::Events().clear();
        renderer_test::PublishedInfo() = {};
    }

    // The files "<name>.dll", each an accepting plug-in.
    static void AddPlugins(const std::vector<std::string>& names) {
        // The order of the names matters: the indices that Chosen returns and Saved takes count
        // entries in this order.
        for (const std::string& name : names) {
            renderer_test::AddPlugin(name + ".dll", renderer_test::Accepts);
        }
    }

    // The entry the stored "DllName" selects when the dialog opens, -1 for none.
    static int Chosen(const std::vector<std::string>& names) {
        AddPlugins(names);
        // -2 is neither an entry nor the -1 of an empty selection, so a user that never ran cannot
        // pass for a valid answer.
        int chosen = -2;
        RunMainDialog([&](HWND dialog) {
            chosen = host::ComboSelection(dialog, IDC_DLL);
            host::PressEscape(dialog);
        });
        return chosen;
    }

    // What Save+Exit stores with the given entry picked (none from an empty list).
    static std::optional<std::string> Saved(const std::vector<std::string>& names, int selected) {
        AddPlugins(names);
        RunMainDialog([&](HWND dialog) {
            // With no names there is no entry to pick, and `selected` is ignored.
            if (!names.empty()) {
                host::PickComboItem(dialog, IDC_DLL, selected);
            }
            host::Click(dialog, IDC_SAVE_EXIT);
        });
        // Gives nullopt when the value does not exist, which keeps "never written" apart from an
        // empty string.
        return host::GetString(MainKeyPath, "DllName");
    }
};

struct ChoiceCase {
    const char* stored; // null: no value
    int chosen;
};

// The extension is not compared, so "soft.xyz" finds "soft", yet a bare "soft" without one finds
// nothing and falls back to entry 0. When two entries differ only in case the first wins:
// "Soft.DLL" gives 1 and not 3.
TEST_F(RendererChoiceTest, TheStoredNameChoosesItsEntryIgnoringCaseElseTheFirst) {
    const ChoiceCase cases[] = {
        {"Soft.DLL", 1}, {"soft.xyz", 1}, {"GL.dll", 0},   {"glide.dll", 2},
        {".dll", 0},     {"soft", 0},     {"none.dll", 0}, {nullptr, 0},
    };
    for (const ChoiceCase& c : cases) {
        // Removes the plug-in files as well as the registry values; otherwise the list would grow
        // with each case and the indices would no longer hold.
        host::Reset();
        if (c.stored) {
            host::SetString(MainKeyPath, "DllName", c.stored);
        }
        // Two files may differ in letter case alone where the file system tells them apart.
        EXPECT_EQ(Chosen({"gl", "soft", "GLIDE", "SOFT"}), c.chosen)
            << (c.stored ? c.stored : "none");
    }
    host::Reset();
    host::SetString(MainKeyPath, "DllName", "soft.dll");
    EXPECT_EQ(Chosen({}), -1) << "an empty list has nothing to select";
}

// The entry is saved in the file's own letter case with ".dll" added. A file named just ".dll"
// gives an empty entry, which is still a selection and is saved.
TEST_F(RendererChoiceTest, TheSelectedEntrysNameIsSavedWithDll) {
    EXPECT_EQ(Saved({"gl", "Soft"}, 1), "Soft.dll");
    host::Reset();
    EXPECT_EQ(Saved({""}, 0), ".dll");
}

TEST_F(RendererChoiceTest, WithNoEntryTheStoredNameStaysAsItWas) {
    host::SetString(MainKeyPath, "DllName", "old.dll");
    EXPECT_EQ(Saved({}, 0), "old.dll");
    host::Reset();
    // With nothing stored before, the save must not create an empty "DllName" either.
    EXPECT_EQ(Saved({}, 0), std::nullopt);
}

TEST_F(RendererChoiceTest, TheMainDialogSavesWithAnEmptyDllListAndKeepsDllName) {
    host::SetString(MainKeyPath, "DllName", "old.dll");
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::ComboSelection(dialog, IDC_DLL), -1);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(host::GetString(MainKeyPath, "DllName"), "old.dll");
    // Only "DllName" was stored beforehand, so this 8, the default, can only come from the save.
    EXPECT_EQ(Stored("HeapSize"), 8u) << "the rest of the save goes on";
}

} // namespace
