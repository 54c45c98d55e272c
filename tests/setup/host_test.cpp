// SPDX-License-Identifier: BSD-2-Clause
// The model's own behaviour where it is subtle and no Windows program could show it:
// the template parser, what a user's typing and picking do, nested modal runs with
// their users, files and libraries, global memory and the tooltip records. The plain
// calls that Windows answers too are cases of tests/win32_model/calls_test.cpp.
#include "host_fixture.h"
#include "template_writer.h"

namespace {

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
    for (const WORD v : {WORD{5}, WORD{6}, WORD{7}, WORD{8}}) {
        w.Word(v);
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

// The program builds plain templates only; an extended one is not misread as plain.
TEST_F(HostModelTest, AnExtendedTemplateIsAProblem) {
    TemplateWriter w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(0); // help id
    EXPECT_EQ(ProblemsOf([&] { host::DescribeTemplate(w.Get()); }).size(), 1u);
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

// A user's pick selects the entry and shows its text; typing ends the selection.
// (What the program's own calls do to the selection is a case of
// tests/win32_model/calls_test.cpp, which also runs under Wine.)
TEST_F(HostModelTest, ComboSelectionFollowsAPickAndEndsWhenItsTextIsTyped) {
    TemplateWriter w = PlainDialog(1);
    w.Item(WS_CHILD | CBS_DROPDOWN, 0, 0, 1, 1, 10, 0x85, "");
    RunWithUser(w.Get(), [](HWND dialog) {
        HWND combo = GetDlgItem(dialog, 10);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
        host::PickComboItem(dialog, 10, 1);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(host::Text(dialog, 10), "two");
        host::Type(dialog, 10, "700x500");
        EXPECT_EQ(host::ComboSelection(dialog, 10), -1);
        EXPECT_EQ(host::Text(dialog, 10), "700x500");
        EndDialog(dialog, 0);
    });
    std::vector<std::pair<WORD, WORD>> seen = {{10, CBN_SELCHANGE}, {10, CBN_EDITCHANGE}};
    EXPECT_EQ(commands, seen);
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
