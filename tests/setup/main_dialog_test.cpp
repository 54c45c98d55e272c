// The main dialog's settings: what it shows for what is stored, what each of its
// ends writes, and the choice of the rendering plug-in.
#include "main_dialog_fixture.h"
#include "renderers.h"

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
    EXPECT_FALSE(host::KeyExists(MainKeyPath)) << "Exit writes nothing";
}

struct CheckBoxCase {
    const char* valueName;
    int controlId;
    DWORD stored;
    bool shownChecked;
    DWORD savedBack;
};

TEST_F(MainDialogTest, CheckBoxesShowTheirValuesAndSaveZeroOrOne) {
    const CheckBoxCase cases[] = {
        {"InWindow", IDC_FULLSCREEN, 0, true, 0},    {"InWindow", IDC_FULLSCREEN, 1, false, 1},
        {"InWindow", IDC_FULLSCREEN, 5, false, 1},   {"FixSprites", IDC_FIX_SPRITES, 0, false, 0},
        {"FixSprites", IDC_FIX_SPRITES, 7, true, 1}, {"HighSound", IDC_HIGH_SOUND, 0, false, 0},
        {"HighSound", IDC_HIGH_SOUND, 2, true, 1},
    };
    for (const CheckBoxCase& c : cases) {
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
    host::SetDword(MainKeyPath, "HeapSize", 0xFFFFFFFFu);
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::Text(dialog, IDC_HEAP_SIZE), "4294967295");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("HeapSize"), 0xFFFFFFFFu);

    RunMainDialog([](HWND dialog) {
        host::Type(dialog, IDC_HEAP_SIZE, "x2y4"); // the field takes only the digits
        EXPECT_EQ(host::Text(dialog, IDC_HEAP_SIZE), "24");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("HeapSize"), 24u);

    RunMainDialog([](HWND dialog) {
        host::Type(dialog, IDC_HEAP_SIZE, "");
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(Stored("HeapSize"), 0u) << "an empty field is no number";
}

TEST_F(MainDialogTest, SaveWritesTheMainValuesInOrder) {
    RunMainDialog([](HWND dialog) { host::Click(dialog, IDC_SAVE_EXIT); });
    std::vector<std::string> names = host::ValueNames(MainKeyPath);
    std::vector<std::string> main = {"ScreenWidth", "ScreenHeight", "InWindow",
                                     "FixSprites",  "HighSound",    "HeapSize"};
    ASSERT_GE(names.size(), main.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), main);
    EXPECT_EQ(Stored("ScreenWidth"), 320u);
    EXPECT_EQ(Stored("ScreenHeight"), 200u);
}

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
                      host::Click(dialog, IDC_HIGH_SOUND);
                      end.act(dialog);
                  }),
                  end.result)
            << end.what;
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
    EXPECT_STREQ(LaunchCommandLine, "Varnix.exe -x");
}

TEST_F(MainDialogTest, UnhandledMessagesAndCommandsReturnFalse) {
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PARAMETERS, EN_CHANGE), 0),
                  FALSE);
        EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RESOLUTION_LABEL, 0), 0), FALSE);
        EXPECT_EQ(SendMessageA(dialog, WM_SETTEXT, 0, 0), FALSE);
        host::PressEscape(dialog);
    });
}

// The rendering plug-in choice, on the main dialog's own DLL list, filled the way
// plug-in discovery fills it: the entry's name as item text, the entry as item data.
class RendererChoiceTest : public MainDialogTest {
  protected:
    static INT_PTR CALLBACK NeutralProc(HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_INITDIALOG;
    }

    // Runs resource 1001 with the listed entries and hands its DLL list to the check.
    void WithList(std::vector<std::string> names, std::function<void(HWND combo)> check) {
        host::QueueUser([&](HWND dialog) {
            HWND combo = GetDlgItem(dialog, IDC_DLL);
            std::vector<RendererEntry> entries(names.size());
            for (std::size_t i = 0; i < names.size(); ++i) {
                entries[i].name = names[i].data();
                LRESULT index =
                    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i].name));
                SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&entries[i]));
            }
            check(combo);
            EndDialog(dialog, 0);
        });
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_MAIN), nullptr, NeutralProc, 0);
    }

    // The entry the stored "DllName" selects, -1 for none.
    int Chosen(std::vector<std::string> names) {
        int chosen = -2;
        WithList(std::move(names), [&](HWND combo) {
            SettingsKey key = OpenSettingsKey(MainKeyPath);
            LoadRendererChoice(combo, key);
            CloseSettingsKey(key);
            chosen = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
        });
        return chosen;
    }

    // What SaveRendererChoice stores with the given entry selected.
    std::optional<std::string> Saved(std::vector<std::string> names, int selected) {
        WithList(std::move(names), [&](HWND combo) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
            SettingsKey key = CreateSettingsKey(MainKeyPath, KEY_WRITE);
            SaveRendererChoice(combo, key);
            CloseSettingsKey(key);
        });
        return host::GetString(MainKeyPath, "DllName");
    }
};

struct ChoiceCase {
    const char* stored; // null: no value
    int chosen;
};

TEST_F(RendererChoiceTest, TheStoredNameChoosesItsEntryIgnoringCaseElseTheFirst) {
    const ChoiceCase cases[] = {
        {"Soft.DLL", 1}, {"soft.xyz", 1}, {"GL.dll", 0},   {"glide.dll", 2},
        {".dll", 0},     {"soft", 0},     {"none.dll", 0}, {nullptr, 0},
    };
    for (const ChoiceCase& c : cases) {
        host::Reset();
        if (c.stored) {
            host::SetString(MainKeyPath, "DllName", c.stored);
        }
        EXPECT_EQ(Chosen({"gl", "soft", "GLIDE", "soft"}), c.chosen)
            << (c.stored ? c.stored : "none");
    }
    host::Reset();
    host::SetString(MainKeyPath, "DllName", "soft.dll");
    EXPECT_EQ(Chosen({}), -1) << "an empty list has nothing to select";
}

TEST_F(RendererChoiceTest, TheSelectedEntrysNameIsSavedWithDll) {
    EXPECT_EQ(Saved({"gl", "Soft"}, 1), "Soft.dll");
    EXPECT_EQ(Saved({""}, 0), ".dll");
}

TEST_F(RendererChoiceTest, WithNoEntryTheStoredNameStaysAsItWas) {
    host::SetString(MainKeyPath, "DllName", "old.dll");
    EXPECT_EQ(Saved({}, 0), "old.dll");
    host::Reset();
    EXPECT_EQ(Saved({}, 0), std::nullopt);
}

TEST_F(RendererChoiceTest, TheMainDialogSavesWithAnEmptyDllListAndKeepsDllName) {
    host::SetString(MainKeyPath, "DllName", "old.dll");
    RunMainDialog([](HWND dialog) {
        EXPECT_EQ(host::ComboSelection(dialog, IDC_DLL), -1);
        host::Click(dialog, IDC_SAVE_EXIT);
    });
    EXPECT_EQ(host::GetString(MainKeyPath, "DllName"), "old.dll");
    EXPECT_EQ(Stored("HeapSize"), 8u) << "the rest of the save goes on";
}

} // namespace
