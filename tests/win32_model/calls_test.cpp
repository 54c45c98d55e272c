// SPDX-License-Identifier: BSD-2-Clause
// Plain Win32 calls whose answers the setup program relies on, checked alike on our
// model (natively) and on the real platform (under Wine): reading numbers from
// fields, their modified flag, radio groups, finding files, a combo box's selection, registry value
// types and sizes, and the 8-bit to UTF-16 conversion. Where the two differ in a way the program
// does not depend on, the case says so with KNOWN_DIFFERENCE.
#include "calls_check.h"
#include "template_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD ButtonAtom = 0x80;
constexpr WORD EditAtom = 0x81;
constexpr WORD StaticAtom = 0x82;
constexpr WORD ComboAtom = 0x85;
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// A case's dialog: the case's body runs in its WM_INITDIALOG, which then ends it;
// the commands it receives meanwhile are kept.
struct DialogRun {
    void (*body)(HWND dialog);
    std::vector<std::pair<int, int>> commands; // (control id, notification)
};

INT_PTR CALLBACK CaseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<DialogRun*>(lParam)->body(dialog);
        EndDialog(dialog, 1);
    } else if (message == WM_COMMAND) {
        auto* run = reinterpret_cast<DialogRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (run) {
            run->commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        }
    }
    return FALSE;
}

// Runs body in a dialog made from the template; returns the commands it received.
std::vector<std::pair<int, int>> RunInDialog(TemplateWriter& dialogTemplate,
                                             void (*body)(HWND dialog)) {
    DialogRun run{body, {}};
    INT_PTR result = DialogBoxIndirectParamA(nullptr, dialogTemplate.Get(), nullptr, CaseDialogProc,
                                             reinterpret_cast<LPARAM>(&run));
    CHECK_NUMBER(result, 1);
    return run.commands;
}

struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
};

// The model reads a field as a number only when all of it is one that fits. Wine
// reads otherwise in two ways: it takes the digits up to the first other character
// and wraps a negative unsigned number (the program's unsigned fields take digits
// alone as typed), and it refuses the two ends of the signed range (a plug-in option
// set to one of them would read back as 0 there; key and button numbers are small).
const IntCase IntCases[] = {
    {"42", FALSE, 42, TRUE},
    {"  42", FALSE, 42, TRUE},
    {"-42", TRUE, UINT(-42), TRUE},
    {"-42", FALSE, KNOWN_DIFFERENCE(0, UINT(-42)), KNOWN_DIFFERENCE(FALSE, TRUE)},
    {"", FALSE, 0, FALSE},
    {"abc", TRUE, 0, FALSE},
    {"12abc", FALSE, KNOWN_DIFFERENCE(0, 12), KNOWN_DIFFERENCE(FALSE, TRUE)},
    {"-", TRUE, 0, FALSE},
    {"4294967295", FALSE, 4294967295u, TRUE},
    {"4294967296", FALSE, 0, FALSE},
    {"2147483646", TRUE, 2147483646u, TRUE},
    {"2147483647", TRUE, KNOWN_DIFFERENCE(2147483647u, 0), KNOWN_DIFFERENCE(TRUE, FALSE)},
    {"2147483648", TRUE, 0, FALSE},
    {"-2147483647", TRUE, UINT(-2147483647), TRUE},
    {"-2147483648", TRUE, KNOWN_DIFFERENCE(0x80000000u, 0), KNOWN_DIFFERENCE(TRUE, FALSE)},
    {"-2147483649", TRUE, 0, FALSE},
};

CALL_CASE(GetDlgItemIntReadsDecimalNumbersThatFit) {
    TemplateWriter w = PlainDialog(1);
    w.Item(Child | ES_AUTOHSCROLL, 0, 0, 80, 12, 10, EditAtom, "");
    RunInDialog(w, [](HWND dialog) {
        for (const IntCase& c : IntCases) {
            calls::Context(c.text);
            SetDlgItemTextA(dialog, 10, c.text);
            BOOL translated = -1;
            CHECK_NUMBER(GetDlgItemInt(dialog, 10, &translated, c.isSigned), c.value);
            CHECK_NUMBER(translated, c.translated);
        }
    });
}

CALL_CASE(SetDlgItemIntWritesSignedOrUnsigned) {
    TemplateWriter w = PlainDialog(1);
    w.Item(Child | ES_AUTOHSCROLL, 0, 0, 80, 12, 10, EditAtom, "");
    RunInDialog(w, [](HWND dialog) {
        char text[16];
        SetDlgItemInt(dialog, 10, UINT(-5), TRUE);
        GetDlgItemTextA(dialog, 10, text, sizeof text);
        CHECK_TEXT(text, "-5");
        SetDlgItemInt(dialog, 10, UINT(-5), FALSE);
        GetDlgItemTextA(dialog, 10, text, sizeof text);
        CHECK_TEXT(text, "4294967291");
    });
}

// The Netgame dialog's game modes are such a group, followed by its OK button.
CALL_CASE(AutoRadioButtonsClearOnlyTheirOwnGroup) {
    const DWORD radio = Child | BS_AUTORADIOBUTTON;
    TemplateWriter w = PlainDialog(6);
    w.Item(radio | WS_GROUP, 0, 0, 40, 10, 1, ButtonAtom, "a");
    w.Item(radio, 0, 10, 40, 10, 2, ButtonAtom, "b");
    w.Item(Child, 0, 20, 40, 10, 3, StaticAtom, "label inside the group");
    w.Item(radio, 0, 30, 40, 10, 4, ButtonAtom, "c");
    w.Item(radio | WS_GROUP, 0, 40, 40, 10, 5, ButtonAtom, "next group");
    w.Item(Child | WS_GROUP | BS_PUSHBUTTON, 0, 50, 40, 10, IDOK, ButtonAtom, "OK");
    auto commands = RunInDialog(w, [](HWND dialog) {
        calls::Click(dialog, 5);
        calls::Click(dialog, 1);
        calls::Click(dialog, 4);
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 1), BST_UNCHECKED);
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 2), BST_UNCHECKED);
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 4), BST_CHECKED);
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 5), BST_CHECKED);
        calls::Click(dialog, 4); // a checked radio button stays checked
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 4), BST_CHECKED);
        CheckDlgButton(dialog, 2, BST_CHECKED); // the program's own call leaves the group alone
        CHECK_NUMBER(IsDlgButtonChecked(dialog, 4), BST_CHECKED);
    });
    const std::pair<int, int> clicks[] = {
        {5, BN_CLICKED}, {1, BN_CLICKED}, {4, BN_CLICKED}, {4, BN_CLICKED}};
    CHECK_NUMBER(commands.size(), sizeof clicks / sizeof *clicks);
    for (std::size_t i = 0; i < commands.size() && i < sizeof clicks / sizeof *clicks; ++i) {
        CHECK_NUMBER(commands[i].first, clicks[i].first);
        CHECK_NUMBER(commands[i].second, clicks[i].second);
    }
}

// A save leaves a stored value alone when the user did not type into its field.
CALL_CASE(AFieldIsModifiedByTypingButNotByTheProgram) {
    TemplateWriter w = PlainDialog(1);
    w.Item(Child | ES_AUTOHSCROLL, 0, 0, 80, 12, 10, EditAtom, "");
    RunInDialog(w, [](HWND dialog) {
        SetDlgItemTextA(dialog, 10, "12");
        CHECK_NUMBER(SendDlgItemMessageA(dialog, 10, EM_GETMODIFY, 0, 0), FALSE);
        calls::Type(dialog, 10, "34");
        CHECK_NUMBER(SendDlgItemMessageA(dialog, 10, EM_GETMODIFY, 0, 0), TRUE);
        char text[8];
        GetDlgItemTextA(dialog, 10, text, sizeof text);
        CHECK_TEXT(text, "34");
        SetDlgItemTextA(dialog, 10, "56");
        CHECK_NUMBER(SendDlgItemMessageA(dialog, 10, EM_GETMODIFY, 0, 0), FALSE);
    });
}

// The main dialog's resolution box: a drop-down whose own text may be no entry.
CALL_CASE(ComboSelectionFollowsSetCurSelButNotASetText) {
    TemplateWriter w = PlainDialog(1);
    w.Item(Child | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0, 80, 60, 10, ComboAtom, "");
    RunInDialog(w, [](HWND dialog) {
        HWND combo = GetDlgItem(dialog, 10);
        // Added in the order given: the program's combo boxes do not sort.
        CHECK_NUMBER(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 0);
        CHECK_NUMBER(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 1);
        CHECK_NUMBER(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
        CHECK_NUMBER(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        CHECK_NUMBER(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 0);
        SendMessageA(combo, CB_SETITEMDATA, 1, 77);
        CHECK_NUMBER(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 77);
        CHECK_NUMBER(SendMessageA(combo, CB_GETITEMDATA, 2, 0), CB_ERR);

        char text[8];
        CHECK_NUMBER(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
        GetWindowTextA(combo, text, sizeof text);
        CHECK_TEXT(text, "one");
        SetWindowTextA(combo, "700x500");
        CHECK_NUMBER(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        CHECK_NUMBER(GetWindowTextA(combo, text, 4), 3); // room for three and the NUL
        CHECK_TEXT(text, "700");

        CHECK_NUMBER(SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
        CHECK_NUMBER(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        GetWindowTextA(combo, text, sizeof text);
        CHECK_TEXT(text, "");
        CHECK_NUMBER(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    });
}

// Plug-in discovery lists the "*.dll" files of the current directory and loads each.
// Windows matches a pattern against a file's short 8.3 name as well, so "*.dll" also
// finds "plug.dllx" (short name PLUG~1.DLL); the model has no short names. Such a file
// is probed like any other and listed only if it is a plug-in.
CALL_CASE(FindFilesMatchesThePatternIgnoringCase) {
    for (const char* name : {"Soft.DLL", "readme.txt", "b.dll", "plug.dllx"}) {
        calls::AddFile(name);
    }
    std::vector<std::string> found;
    WIN32_FIND_DATAA match;
    HANDLE search = FindFirstFileA("*.dll", &match);
    CHECK_NUMBER(search != INVALID_HANDLE_VALUE, true);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &match)) {
        found.push_back(match.cFileName);
    }
    FindClose(search);
    std::sort(found.begin(), found.end()); // the order is the file system's
    std::string names;
    for (const std::string& name : found) {
        names += name + " ";
    }
    CHECK_TEXT(names.c_str(), KNOWN_DIFFERENCE("Soft.DLL b.dll ", "Soft.DLL b.dll plug.dllx "));
    CHECK_NUMBER(FindFirstFileA("*.lib", &match) == INVALID_HANDLE_VALUE, true);
    CHECK_NUMBER(LoadLibraryA(".\\b.dll") == nullptr, true); // an empty file is no library
}

// Opens (or creates) a key below the cases' key.
HKEY CaseKey(const char* subkey, REGSAM access, DWORD* disposition = nullptr) {
    char path[128];
    std::snprintf(path, sizeof path, "%s\\%s", calls::CasesKey, subkey);
    HKEY key = nullptr;
    DWORD seen = 0;
    LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  access, nullptr, &key, &seen);
    CHECK_NUMBER(status, ERROR_SUCCESS);
    if (disposition) {
        *disposition = seen;
    }
    return key;
}

CALL_CASE(RegistryValuesKeepTheirTypeAndExactSize) {
    DWORD disposition = 0;
    HKEY writer = CaseKey("Deep\\Key", KEY_SET_VALUE, &disposition);
    CHECK_NUMBER(disposition, REG_CREATED_NEW_KEY);
    const BYTE three[] = {1, 2, 3};
    const BYTE number[] = {0x78, 0x56, 0x34, 0x12};
    CHECK_NUMBER(
        RegSetValueExA(writer, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6),
        ERROR_SUCCESS);
    CHECK_NUMBER(RegSetValueExA(writer, "Number", 0, REG_DWORD, number, 4), ERROR_SUCCESS);
    CHECK_NUMBER(RegSetValueExA(writer, "Bytes", 0, REG_BINARY, three, 3), ERROR_SUCCESS);
    RegCloseKey(writer);

    HKEY reader = CaseKey("deep\\KEY", KEY_QUERY_VALUE, &disposition);
    CHECK_NUMBER(disposition, REG_OPENED_EXISTING_KEY);
    HKEY parent = nullptr;
    CHECK_NUMBER(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kettlewing\\Model cases\\Deep", 0,
                               KEY_QUERY_VALUE, &parent),
                 ERROR_SUCCESS);
    RegCloseKey(parent);
    BYTE data[8] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof data;
    CHECK_NUMBER(RegQueryValueExA(reader, "NUMBER", nullptr, &type, data, &size), ERROR_SUCCESS);
    CHECK_NUMBER(type, REG_DWORD);
    CHECK_NUMBER(size, 4);
    CHECK_NUMBER(data[3], 0x12);
    size = sizeof data;
    CHECK_NUMBER(RegQueryValueExA(reader, "bytes", nullptr, &type, data, &size), ERROR_SUCCESS);
    CHECK_NUMBER(type, REG_BINARY);
    CHECK_NUMBER(size, 3);
    size = 0;
    CHECK_NUMBER(RegQueryValueExA(reader, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    CHECK_NUMBER(type, REG_SZ);
    CHECK_NUMBER(size, 6); // the text and its NUL
    CHECK_NUMBER(RegQueryValueExA(reader, "Name", nullptr, &type, data, &size), ERROR_SUCCESS);
    CHECK_TEXT(reinterpret_cast<const char*>(data), "hello");
    CHECK_NUMBER(RegQueryValueExA(reader, "missing", nullptr, &type, data, &size),
                 ERROR_FILE_NOT_FOUND);
    RegCloseKey(reader);
}

CALL_CASE(RegistryRefusesSmallBuffersAndCallsTheKeyWasNotOpenedFor) {
    HKEY writer = CaseKey("Rights", KEY_SET_VALUE);
    RegSetValueExA(writer, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6);
    BYTE data[8] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof data;
    CHECK_NUMBER(RegQueryValueExA(writer, "Name", nullptr, &type, data, &size),
                 ERROR_ACCESS_DENIED);
    RegCloseKey(writer);

    HKEY reader = CaseKey("Rights", KEY_QUERY_VALUE);
    char text[8] = "xxxxxxx";
    size = 5;
    CHECK_NUMBER(
        RegQueryValueExA(reader, "Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        ERROR_MORE_DATA);
    CHECK_NUMBER(type, REG_SZ);
    CHECK_NUMBER(size, 6);
    CHECK_TEXT(text, "xxxxxxx");
    const BYTE one[] = {1, 0, 0, 0};
    CHECK_NUMBER(RegSetValueExA(reader, "x", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
}

// The template builder converts texts with room for a limited number of units and
// retries with a shorter length when they do not fit.
CALL_CASE(MultiByteToWideCharHonoursTheRoomGiven) {
    WCHAR wide[4] = {9, 9, 9, 9};
    CHECK_NUMBER(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    CHECK_NUMBER(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
    CHECK_NUMBER(wide[2], 'c');
    CHECK_NUMBER(wide[3], 0);
    CHECK_NUMBER(MultiByteToWideChar(CP_ACP, 0, "abcd", -1, wide, 4), 0);
    CHECK_NUMBER(MultiByteToWideChar(CP_ACP, 0, "wxyz", 4, wide, 4), 4); // no NUL asked for
    CHECK_NUMBER(wide[3], 'z');
}

struct AnsiCase {
    char byte;
    WCHAR unit;
};

// The model's ANSI code page is Latin-1; the one Wine has here is Windows-1252, which
// agrees on every byte but 0x80 to 0x9F. The program converts plug-in option names
// and its own ASCII texts.
const AnsiCase AnsiCases[] = {
    {'A', 'A'},     {'\x80', KNOWN_DIFFERENCE(0x80, 0x20AC)}, {'\xE9', 0xE9}, {'\xA0', 0xA0},
    {'\xFF', 0xFF},
};

CALL_CASE(MultiByteToWideCharReadsTheAnsiCodePage) {
    for (const AnsiCase& c : AnsiCases) {
        const char text[] = {c.byte, '\0'};
        WCHAR wide[2] = {};
        CHECK_NUMBER(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 2), 2);
        CHECK_NUMBER(wide[0], c.unit);
    }
}

} // namespace
