// The host model's own behaviour where it is subtle: the template parser, radio
// groups, typing rules, GetDlgItemInt, the combo box's selection, the registry's
// sizes and rights, text conversion and nested modal runs.
#include "host_fixture.h"
#include "template_writer.h"

#include <cstring>

namespace {

// A plain template: header with font, then the given items (count filled in).
TemplateWriter PlainDialog(WORD items) {
    TemplateWriter w;
    w.Dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    w.Dword(0);
    w.Word(items);
    for (WORD v : {10, 20, 200, 100}) {
        w.Word(v);
    }
    w.Word(0); // menu
    w.Word(0); // class
    w.Text("Test");
    w.Word(8);
    w.Text("MS Shell Dlg");
    return w;
}

std::vector<std::string> problems;

class HostModelTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        problems.clear();
    }
    // Collects the problems the host reports while a piece of the test runs.
    template <typename F> std::vector<std::string> ProblemsOf(F run) {
        problems.clear();
        host::SetProblemHandler([](const std::string& p) { problems.push_back(p); });
        run();
        host::SetProblemHandler([](const std::string& p) { ADD_FAILURE() << p; });
        return problems;
    }
};

std::vector<std::pair<WORD, WORD>> commands; // (id, notification) seen by RecordingProc

INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    }
    return message == WM_INITDIALOG;
}

// Runs a template with RecordingProc under the given user, which must end it.
INT_PTR RunWithUser(LPCDLGTEMPLATEA dialogTemplate, host::User user) {
    commands.clear();
    host::QueueUser(std::move(user));
    return DialogBoxIndirectParamA(nullptr, dialogTemplate, nullptr, RecordingProc, 0);
}

TEST_F(HostModelTest, ParsesAPlainTemplateWithClassAtomsAndCreationData) {
    TemplateWriter w = PlainDialog(2);
    w.Item(WS_CHILD | BS_PUSHBUTTON, 1, 2, 3, 4, 7, 0x80, "OK");
    // An item with 4 bytes of creation data: its size word counts itself.
    w.Align();
    w.Dword(WS_CHILD);
    w.Dword(WS_BORDER);
    for (short v : {5, 6, 7, 8}) {
        w.Word(static_cast<WORD>(v));
    }
    w.Word(9);
    w.Word(0xFFFF);
    w.Word(0x85);
    w.Text("");
    w.Word(4);
    w.Word(0x1234);
    w.Item(WS_CHILD, -1, 0, 0, 0, 10, 0x82, "after");
    w.bytes[8] = 3; // three items after all

    host::DialogInfo info = host::DescribeTemplate(w.Get());
    EXPECT_FALSE(info.extended);
    EXPECT_EQ(info.caption, "Test");
    EXPECT_EQ(info.style, DWORD(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(info.x, 10);
    EXPECT_EQ(info.cy, 100);
    EXPECT_EQ(info.pointSize, 8);
    EXPECT_EQ(info.font, "MS Shell Dlg");
    ASSERT_EQ(info.controls.size(), 3u);
    EXPECT_EQ(info.controls[0].className, "BUTTON");
    EXPECT_EQ(info.controls[0].text, "OK");
    EXPECT_EQ(info.controls[1].className, "COMBOBOX");
    EXPECT_EQ(info.controls[1].exStyle, DWORD(WS_BORDER));
    EXPECT_EQ(info.controls[1].id, 9);
    EXPECT_EQ(info.controls[2].className, "STATIC");
    EXPECT_EQ(info.controls[2].x, -1);
    EXPECT_EQ(info.controls[2].text, "after");
}

TEST_F(HostModelTest, ParsesAnExtendedTemplateWithClassNames) {
    TemplateWriter w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(0);          // help id
    w.Dword(0x00000100); // extended style
    w.Dword(WS_POPUP | DS_SETFONT);
    w.Word(1);
    for (WORD v : {1, 2, 3, 4}) {
        w.Word(v);
    }
    w.Word(0);
    w.Word(0);
    w.Text("Ex");
    w.Word(9);
    w.Word(400);    // weight
    w.Word(0x0100); // italic 0, character set 1
    w.Text("Tahoma");
    w.Align();
    w.Dword(0); // help id
    w.Dword(0); // extended style
    w.Dword(WS_CHILD | ES_NUMBER);
    for (short v : {1, 2, 3, 4}) {
        w.Word(static_cast<WORD>(v));
    }
    w.Dword(70000); // a 32-bit id
    w.Text("Edit");
    w.Text("text");
    w.Word(0);

    host::DialogInfo info = host::DescribeTemplate(w.Get());
    EXPECT_TRUE(info.extended);
    EXPECT_EQ(info.exStyle, 0x100u);
    EXPECT_EQ(info.pointSize, 9);
    EXPECT_EQ(info.font, "Tahoma");
    ASSERT_EQ(info.controls.size(), 1u);
    EXPECT_EQ(info.controls[0].className, "EDIT");
    EXPECT_EQ(info.controls[0].id, 70000);
    EXPECT_EQ(info.controls[0].style, DWORD(WS_CHILD | ES_NUMBER));
}

TEST_F(HostModelTest, AutoRadioButtonsClearOnlyTheirOwnGroup) {
    const DWORD radio = WS_CHILD | BS_AUTORADIOBUTTON;
    TemplateWriter w = PlainDialog(6);
    w.Item(radio | WS_GROUP, 0, 0, 1, 1, 1, 0x80, "a");
    w.Item(radio, 0, 0, 1, 1, 2, 0x80, "b");
    w.Item(WS_CHILD, 0, 0, 1, 1, 3, 0x82, "label inside the group");
    w.Item(radio, 0, 0, 1, 1, 4, 0x80, "c");
    w.Item(radio | WS_GROUP, 0, 0, 1, 1, 5, 0x80, "next group");
    w.Item(WS_CHILD | BS_PUSHBUTTON, 0, 0, 1, 1, IDOK, 0x80, "OK");

    RunWithUser(w.Get(), [](HWND dialog) {
        host::Click(dialog, 5);
        host::Click(dialog, 1);
        host::Click(dialog, 4);
        EXPECT_FALSE(host::IsChecked(dialog, 1));
        EXPECT_FALSE(host::IsChecked(dialog, 2));
        EXPECT_TRUE(host::IsChecked(dialog, 4));
        EXPECT_TRUE(host::IsChecked(dialog, 5));
        host::Click(dialog, 4); // a checked radio button stays checked
        EXPECT_TRUE(host::IsChecked(dialog, 4));
        CheckDlgButton(dialog, 2, BST_CHECKED); // the program's call leaves the group alone
        EXPECT_TRUE(host::IsChecked(dialog, 4));
        EndDialog(dialog, 0);
    });
    std::vector<std::pair<WORD, WORD>> clicks = {{5, 0}, {1, 0}, {4, 0}, {4, 0}};
    EXPECT_EQ(commands, clicks);
}

TEST_F(HostModelTest, TypingHonoursNumberStyleLimitsAndNotifies) {
    TemplateWriter w = PlainDialog(3);
    w.Item(WS_CHILD | ES_NUMBER, 0, 0, 1, 1, 10, 0x81, "");
    w.Item(WS_CHILD, 0, 0, 1, 1, 11, 0x81, "");
    w.Item(WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 1, 1, 12, 0x80, "box");

    RunWithUser(w.Get(), [](HWND dialog) {
        host::Type(dialog, 10, "1a-2 3");
        EXPECT_EQ(host::Text(dialog, 10), "123");
        SendDlgItemMessageA(dialog, 11, EM_LIMITTEXT, 2, 0);
        host::Type(dialog, 11, "abc");
        EXPECT_EQ(host::Text(dialog, 11), "ab");
        SetDlgItemTextA(dialog, 11, "the program is not limited");
        EXPECT_EQ(host::Text(dialog, 11), "the program is not limited");
        EXPECT_EQ(host::TextLimit(dialog, 11), 2);
        host::Click(dialog, 12);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 12), UINT(BST_CHECKED));
        host::Click(dialog, 12);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 12), UINT(BST_UNCHECKED));
        EndDialog(dialog, 0);
    });
    std::vector<std::pair<WORD, WORD>> seen = {
        {10, EN_CHANGE}, {11, EN_CHANGE}, {12, BN_CLICKED}, {12, BN_CLICKED}};
    EXPECT_EQ(commands, seen);
}

struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};

TEST_F(HostModelTest, GetDlgItemIntReadsAsWin32Does) {
    const IntCase cases[] = {
        {"42", FALSE, 42, TRUE},
        {"  42", FALSE, 42, TRUE},
        {"-42", TRUE, UINT(-42), TRUE},
        {"-42", FALSE, 0, FALSE},
        {"", FALSE, 0, FALSE},
        {"abc", TRUE, 0, FALSE},
        {"12abc", FALSE, 0, FALSE},
        {"-", TRUE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"-2147483649", TRUE, 0, FALSE},
    };
    TemplateWriter w = PlainDialog(1);
    w.Item(WS_CHILD, 0, 0, 1, 1, 10, 0x81, "");
    RunWithUser(w.Get(), [&](HWND dialog) {
        for (const IntCase& c : cases) {
            SetDlgItemTextA(dialog, 10, c.text);
            BOOL translated = -1;
            EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, c.isSigned), c.value) << c.text;
            EXPECT_EQ(translated, c.translated) << c.text;
        }
        SetDlgItemInt(dialog, 10, UINT(-5), TRUE);
        EXPECT_EQ(host::Text(dialog, 10), "-5");
        SetDlgItemInt(dialog, 10, UINT(-5), FALSE);
        EXPECT_EQ(host::Text(dialog, 10), "4294967291");
        EndDialog(dialog, 0);
    });
}

// As under Windows, only typing ends the selection: a program that sets a text which
// is no list entry clears the selection itself.
TEST_F(HostModelTest, ComboSelectionEndsWhenItsTextIsTypedButNotWhenItIsSet) {
    TemplateWriter w = PlainDialog(1);
    w.Item(WS_CHILD | CBS_DROPDOWN, 0, 0, 1, 1, 10, 0x85, "");
    RunWithUser(w.Get(), [](HWND dialog) {
        HWND combo = GetDlgItem(dialog, 10);
        EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
        EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 0);
        SendMessageA(combo, CB_SETITEMDATA, 1, 77);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 77);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 2, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(host::Text(dialog, 10), "two");
        SetWindowTextA(combo, "three");
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        host::PickComboItem(dialog, 10, 0);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
        host::Type(dialog, 10, "700x500");
        EXPECT_EQ(host::ComboSelection(dialog, 10), -1);
        char text[4];
        EXPECT_EQ(GetWindowTextA(combo, text, sizeof text), 3);
        EXPECT_STREQ(text, "700");
        EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
        EndDialog(dialog, 0);
    });
}

TEST_F(HostModelTest, RegistryQueryReportsTypeAndSizeAndRefusesSmallBuffers) {
    host::SetString("A\\B\\C", "Name", "hello");
    EXPECT_TRUE(host::KeyExists("a\\b"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a\\B\\c", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    char data[8] = "xxxxxxx";
    DWORD type = 0, size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "NAME", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(data, "xxxxxxx");
    size = 6;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(data, "hello");
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(host::OpenKeyCount(), 1);
    RegCloseKey(key);

    HKEY created = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "New\\Deep", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &created, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    EXPECT_TRUE(host::KeyExists("New"));
    EXPECT_EQ(RegSetValueExA(created, "v", 0, REG_BINARY, reinterpret_cast<BYTE*>(&one), 3),
              ERROR_SUCCESS);
    EXPECT_EQ(host::GetValue("new\\deep", "V")->data.size(), 3u);
    RegCloseKey(created);
}

TEST_F(HostModelTest, MultiByteToWideCharHonoursTheRoomGiven) {
    WCHAR wide[4] = {9, 9, 9, 9};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\xE9", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab\xE9", -1, wide, 4), 4);
    EXPECT_EQ(wide[2], 0xE9);
    EXPECT_EQ(wide[3], 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcd", 4, wide, 4), 4);
}

TEST_F(HostModelTest, NestedDialogsTakeTheirUsersInOrderOfOpening) {
    static LPCDLGTEMPLATEA inner;
    TemplateWriter innerTemplate = PlainDialog(0);
    inner = innerTemplate.Get();
    TemplateWriter outer = PlainDialog(1);
    outer.Item(WS_CHILD | BS_PUSHBUTTON, 0, 0, 1, 1, 50, 0x80, "open");
    static std::vector<std::string> order;
    order.clear();
    auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            order.push_back("init " + std::to_string(lParam));
        } else if (message == WM_DESTROY) {
            order.push_back("destroy " + std::to_string(GetWindowLongPtrA(dialog, DWLP_USER)));
        } else if (message == WM_COMMAND && LOWORD(wParam) == 50) {
            INT_PTR result = DialogBoxIndirectParamA(
                nullptr, inner, dialog,
                +[](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
                    if (m == WM_INITDIALOG) {
                        order.push_back("init inner");
                    }
                    (void)d;
                    return FALSE;
                },
                2);
            order.push_back("inner ended " + std::to_string(result));
        }
        return FALSE;
    };
    host::QueueUser([](HWND dialog) {
        host::Click(dialog, 50);
        EndDialog(dialog, 7);
    });
    host::QueueUser([](HWND dialog) {
        EXPECT_NE(host::Owner(dialog), nullptr);
        EndDialog(dialog, 3);
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, outer.Get(), nullptr, proc, 1), 7);
    std::vector<std::string> expected = {"init 1", "init inner", "inner ended 3", "destroy 1"};
    EXPECT_EQ(order, expected);
}

TEST_F(HostModelTest, ADialogWithoutAUserOrLeftOpenIsAProblemAndEndsWithMinusOne) {
    TemplateWriter w = PlainDialog(0);
    LPCDLGTEMPLATEA dialogTemplate = w.Get();
    INT_PTR result = 0;
    EXPECT_EQ(ProblemsOf([&] {
                  result =
                      DialogBoxIndirectParamA(nullptr, dialogTemplate, nullptr, RecordingProc, 0);
              }).size(),
              1u);
    EXPECT_EQ(result, -1);
    host::QueueUser([](HWND) {});
    EXPECT_EQ(ProblemsOf([&] {
                  result =
                      DialogBoxIndirectParamA(nullptr, dialogTemplate, nullptr, RecordingProc, 0);
              }).size(),
              1u);
    EXPECT_EQ(result, -1);
}

TEST_F(HostModelTest, FilesMatchPatternsIgnoringCaseAndLibrariesCountLoads) {
    int loads = 0, unloads = 0;
    host::Library library;
    library.exports["GorgeAPI"] = reinterpret_cast<FARPROC>(+[]() -> INT_PTR { return 0; });
    library.onLoad = [&] { ++loads; };
    library.onUnload = [&] { ++unloads; };
    host::AddFile("soft.DLL", library);
    host::AddFile("readme.txt");
    host::AddFile("broken.dll");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("*.dll", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "soft.DLL");
    EXPECT_TRUE(FindNextFileA(search, &found));
    EXPECT_STREQ(found.cFileName, "broken.dll");
    EXPECT_FALSE(FindNextFileA(search, &found));
    EXPECT_EQ(host::OpenSearchCount(), 1);
    FindClose(search);
    EXPECT_EQ(FindFirstFileA("*.exe", &found), INVALID_HANDLE_VALUE);

    EXPECT_EQ(LoadLibraryA("broken.dll"), nullptr);
    HMODULE first = LoadLibraryA("SOFT.dll");
    HMODULE second = LoadLibraryA("soft.DLL");
    EXPECT_EQ(first, second);
    EXPECT_NE(GetProcAddress(first, "GorgeAPI"), nullptr);
    EXPECT_EQ(GetProcAddress(first, "gorgeapi"), nullptr);
    FreeLibrary(first);
    EXPECT_EQ(unloads, 0);
    FreeLibrary(second);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(host::LoadedLibraryCount(), 0);
}

TEST_F(HostModelTest, GlobalBlocksAreZeroFilledOnlyWhenAsked) {
    HGLOBAL zeroed = GlobalAlloc(GMEM_ZEROINIT, 16);
    HGLOBAL raw = GlobalAlloc(GMEM_FIXED, 16);
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(zeroed))[15], 0);
    EXPECT_NE(static_cast<BYTE*>(GlobalLock(raw))[15], 0);
    EXPECT_EQ(host::LiveGlobalBlocks(), 2);
    EXPECT_EQ(GlobalFree(zeroed), nullptr);
    EXPECT_EQ(ProblemsOf([&] { GlobalFree(zeroed); }).size(), 1u);
    GlobalFree(raw);
    host::FailGlobalAlloc(true);
    EXPECT_EQ(GlobalAlloc(GMEM_ZEROINIT, 16), nullptr);
}

TEST_F(HostModelTest, TooltipToolsAreRecordedAndTheWindowGoesWithItsDialog) {
    TemplateWriter w = PlainDialog(1);
    w.Item(WS_CHILD | BS_PUSHBUTTON, 0, 0, 1, 1, 42, 0x80, "tipped");
    static HWND tooltip;
    tooltip = nullptr;
    RunWithUser(w.Get(), [](HWND dialog) {
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x400000);
        tooltip = CreateWindowExA(0, "tooltips_class32", nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                                  instance, nullptr);
        ASSERT_NE(tooltip, nullptr);
        static char text[] = "tip";
        TOOLINFOA info{};
        info.cbSize = sizeof info - sizeof info.lParam;
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = dialog;
        info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, 42));
        info.lpszText = text;
        EXPECT_EQ(SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
        EXPECT_EQ(host::Describe(dialog).controls.size(), 1u) << "the tooltip is no control";
        EndDialog(dialog, 0);
    });
    auto created = host::CreatedWindows();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].window, tooltip);
    EXPECT_EQ(created[0].style, DWORD(TTS_ALWAYSTIP));
    EXPECT_EQ(created[0].x, CW_USEDEFAULT);
    auto tools = host::Tooltips();
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].tooltipWindow, tooltip);
    EXPECT_EQ(tools[0].infoSize, UINT(sizeof(TOOLINFOA) - sizeof(LPARAM)));
    EXPECT_EQ(tools[0].flags, UINT(TTF_IDISHWND | TTF_SUBCLASS));
    EXPECT_EQ(tools[0].controlId, 42);
    EXPECT_EQ(tools[0].text, "tip");
    EXPECT_FALSE(host::WindowExists(tooltip));

    host::FailWindowCreation(true);
    EXPECT_EQ(CreateWindowExA(0, "tooltips_class32", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

} // namespace
