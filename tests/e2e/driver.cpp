// SPDX-License-Identifier: BSD-2-Clause
// e2e-driver: works the setup program's dialogs from another process, as a user
// would, for the end-to-end tests and the screenshots.
//
// Usage: e2e-driver COMMAND [ARGUMENT]... [COMMAND [ARGUMENT]...]...
// Every command takes a fixed number of arguments, so one run can carry many
// commands (one Wine start instead of many). Commands act on the current dialog,
// chosen with "find". Results go to standard output, one per line; any failure
// prints a message to standard error and ends the run with status 1. The command
// table at the end lists every command with what it does.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Session {
    HWND dialog = nullptr;
    DWORD timeoutMs = 30000; // waits poll; generous for a busy machine
};

[[noreturn]] void Fail(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("e2e-driver: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::exit(1);
}

int ParseNumber(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0') {
        Fail("not a number: \"%s\"", text);
    }
    return static_cast<int>(value);
}

// Polls rather than sleeping a fixed time, so a wait costs only as long as it must.
template <typename Condition> bool WaitUntil(DWORD timeoutMs, Condition ready) {
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

// Sends a message that the other process handles at once; a timeout means it hangs.
LRESULT SendQuick(const Session& session, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, session.timeoutMs,
                             &result)) {
        Fail("no answer to message 0x%x", message);
    }
    return static_cast<LRESULT>(result);
}

bool IsDialogClass(HWND window) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return std::strcmp(className, "#32770") == 0;
}

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM found) {
    auto* result = reinterpret_cast<HWND*>(found);
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == *result &&
        IsDialogClass(window)) {
        *result = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog (or message box) owned by `owner`, or null.
HWND OwnedDialog(HWND owner) {
    HWND found = owner;
    EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&found));
    return found == owner ? nullptr : found;
}

struct PendingMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

DWORD WINAPI SendFromThread(LPVOID pending) {
    const auto* send = static_cast<const PendingMessage*>(pending);
    SendMessageA(send->window, send->message, send->wParam, send->lParam);
    return 0;
}

// Sends what a user's action would, then waits until the program has handled it.
// A handler that opens a nested modal dialog returns only when that dialog closes,
// so the message goes out from a helper thread, and the wait also ends as soon as
// a dialog owned by the current one shows, or the current one has closed (the
// answer to a message that closed it may come only when its process has ended).
void SendAsUser(const Session& session, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static PendingMessage pending;
    pending = {window, message, wParam, lParam};
    HANDLE thread = CreateThread(nullptr, 0, SendFromThread, &pending, 0, nullptr);
    if (thread == nullptr) {
        Fail("cannot start a thread");
    }
    const bool handled = WaitUntil(session.timeoutMs, [&] {
        return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0 || !IsWindow(session.dialog) ||
               OwnedDialog(session.dialog) != nullptr;
    });
    CloseHandle(thread);
    if (!handled) {
        Fail("the program did not handle message 0x%x in time", message);
    }
}

HWND CurrentDialog(const Session& session) {
    if (session.dialog == nullptr) {
        Fail("no dialog chosen: use find first");
    }
    return session.dialog;
}

HWND Control(const Session& session, const char* idText) {
    HWND control = GetDlgItem(CurrentDialog(session), ParseNumber(idText));
    if (control == nullptr) {
        Fail("the dialog has no control %s", idText);
    }
    return control;
}

// The field that takes the typing: a combo box's own edit field, else the control.
HWND EditField(HWND control) {
    HWND edit = FindWindowExA(control, nullptr, "Edit", nullptr);
    return edit != nullptr ? edit : control;
}

// WM_GETTEXT rather than GetWindowText: across processes only the message
// reaches a control's text.
std::string TextOf(const Session& session, HWND window) {
    const LRESULT length = SendQuick(session, window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied =
        SendQuick(session, window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(copied));
    return text;
}

HWND VisibleDialog(const char* caption) {
    HWND dialog = FindWindowA("#32770", caption);
    return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

void Click(const Session& session, HWND button) {
    SendAsUser(session, button, BM_CLICK, 0, 0);
}

void WaitGone(const Session& session) {
    if (!WaitUntil(session.timeoutMs, [&] { return !IsWindow(session.dialog); })) {
        Fail("the dialog is still open");
    }
}

void RunTimeout(Session& session, char** arguments) {
    session.timeoutMs = static_cast<DWORD>(ParseNumber(arguments[0]));
}

void RunFind(Session& session, char** arguments) {
    HWND found = nullptr;
    if (!WaitUntil(session.timeoutMs, [&] { return (found = VisibleDialog(arguments[0])); })) {
        Fail("no dialog \"%s\" showed", arguments[0]);
    }
    session.dialog = found;
}

void RunDismiss(Session& session, char** arguments) {
    Session nested{VisibleDialog(arguments[0]), session.timeoutMs};
    if (nested.dialog == nullptr) {
        return;
    }
    Click(nested, Control(nested, arguments[1]));
    WaitGone(nested);
}

void RunWaitGone(Session& session, char**) {
    CurrentDialog(session);
    WaitGone(session);
}

void RunGetText(Session& session, char** arguments) {
    std::printf("%s\n", TextOf(session, EditField(Control(session, arguments[0]))).c_str());
}

// Sets the text as a program would, without the notifications of typing (under Wine
// a combo box keeps its selected entry then); "type" is the user's way.
void RunSetText(Session& session, char** arguments) {
    HWND edit = EditField(Control(session, arguments[0]));
    SendQuick(session, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(arguments[1]));
}

// Key by key, so the field's own filters (digits only, length limits) apply.
void RunType(Session& session, char** arguments) {
    HWND edit = EditField(Control(session, arguments[0]));
    SendQuick(session, edit, EM_SETSEL, 0, -1);
    for (const char* key = arguments[1]; *key != '\0'; ++key) {
        SendQuick(session, edit, WM_CHAR, static_cast<unsigned char>(*key), 1);
    }
}

void RunGetCheck(Session& session, char** arguments) {
    std::printf("%d\n", static_cast<int>(
                            SendQuick(session, Control(session, arguments[0]), BM_GETCHECK, 0, 0)));
}

// Clicks like a user, so an automatic box toggles itself and the program hears of it;
// three clicks reach any state of a three-state box.
void RunCheck(Session& session, char** arguments) {
    HWND button = Control(session, arguments[0]);
    const int wanted = ParseNumber(arguments[1]);
    for (int clicks = 0; clicks < 3; ++clicks) {
        if (SendQuick(session, button, BM_GETCHECK, 0, 0) == wanted) {
            return;
        }
        Click(session, button);
    }
    Fail("control %s does not reach check state %d", arguments[0], wanted);
}

void RunClick(Session& session, char** arguments) {
    Click(session, Control(session, arguments[0]));
}

// Asked in UTF-16 and converted here: Wine hands the ANSI form of CB_GETLBTEXT
// back across processes unconverted.
std::string ComboItem(const Session& session, HWND combo, LRESULT item) {
    const LRESULT length = SendQuick(session, combo, CB_GETLBTEXTLEN, item, 0);
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(&wide[0]),
                             SMTO_NORMAL, session.timeoutMs, &copied)) {
        Fail("no answer to CB_GETLBTEXT");
    }
    std::string text(wide.size() * 2, '\0');
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(copied), &text[0],
                            static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(static_cast<size_t>(bytes));
    return text;
}

// The close box in the caption sends the dialog this system command.
void RunClose(Session& session, char**) {
    SendAsUser(session, CurrentDialog(session), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void RunComboItems(Session& session, char** arguments) {
    HWND combo = Control(session, arguments[0]);
    const LRESULT count = SendQuick(session, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        std::printf("%s\n", ComboItem(session, combo, item).c_str());
    }
}

void RunComboSel(Session& session, char** arguments) {
    std::printf("%d\n", static_cast<int>(SendQuick(session, Control(session, arguments[0]),
                                                   CB_GETCURSEL, 0, 0)));
}

// Picking from the list selects the entry and tells the dialog CBN_SELCHANGE.
void RunComboSelect(Session& session, char** arguments) {
    HWND combo = Control(session, arguments[0]);
    const int item = ParseNumber(arguments[1]);
    if (SendQuick(session, combo, CB_SETCURSEL, item, 0) != item) {
        Fail("control %s has no entry %d", arguments[0], item);
    }
    const WPARAM command = MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE);
    SendAsUser(session, session.dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(combo));
}

INT_PTR CALLBACK IgnoreMessages(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Dialog base units of the font that every setup dialog uses, measured on a hidden
// dialog of our own with that font (see driver.rc): the other process's dialog
// cannot be asked across the process boundary.
RECT DialogBaseUnits() {
    HWND probe =
        CreateDialogA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), nullptr, IgnoreMessages);
    if (probe == nullptr) {
        Fail("cannot create the measuring dialog");
    }
    RECT units{0, 0, 4, 8};
    MapDialogRect(probe, &units);
    DestroyWindow(probe);
    return units;
}

// The dialog-unit value that maps to `pixels`, given `base` pixels per `per` units.
int ToDialogUnits(int pixels, int base, int per) {
    const int nearest = MulDiv(pixels, per, base);
    for (int candidate = nearest - 1; candidate <= nearest + 1; ++candidate) {
        if (MulDiv(candidate, base, per) == pixels) {
            return candidate;
        }
    }
    return nearest;
}

// One line: ID CLASS STYLE X Y W H "TEXT", the rectangle `box` in dialog units.
void PrintLine(const Session& session, const char* id, HWND window, const RECT& box,
               const RECT& base) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    std::printf("%s %s 0x%08lx %d %d %d %d \"%s\"\n", id, className,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                ToDialogUnits(box.left, base.right, 4), ToDialogUnits(box.top, base.bottom, 8),
                ToDialogUnits(box.right - box.left, base.right, 4),
                ToDialogUnits(box.bottom - box.top, base.bottom, 8),
                TextOf(session, window).c_str());
}

// A control's line, its rectangle relative to the dialog's client area.
void PrintControl(const Session& session, HWND control, const RECT& base) {
    RECT box;
    GetWindowRect(control, &box);
    MapWindowPoints(HWND_DESKTOP, session.dialog, reinterpret_cast<POINT*>(&box), 2);
    const std::string id = std::to_string(GetDlgCtrlID(control));
    PrintLine(session, id.c_str(), control, box, base);
}

// One line in the form of PrintControl's for the dialog itself, id "dialog": its
// client area, placed relative to its owner's client area (or the screen).
void PrintDialog(const Session& session, const RECT& base) {
    RECT client;
    GetClientRect(session.dialog, &client);
    MapWindowPoints(session.dialog, GetWindow(session.dialog, GW_OWNER),
                    reinterpret_cast<POINT*>(&client), 2);
    PrintLine(session, "dialog", session.dialog, client, base);
}

// The dialog, then its controls in tab order. Combo boxes report their closed height.
void RunControls(Session& session, char**) {
    HWND dialog = CurrentDialog(session);
    const RECT base = DialogBaseUnits();
    PrintDialog(session, base);
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        PrintControl(session, child, base);
    }
}

// Paints the dialog and its controls at once, so a screenshot shows them complete.
void RunRepaint(Session& session, char**) {
    RedrawWindow(CurrentDialog(session), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Where a control shows on the screen: the pixel at its centre, for the pointer.
void RunCentre(Session& session, char** arguments) {
    RECT box;
    GetWindowRect(Control(session, arguments[0]), &box);
    std::printf("%ld %ld\n", (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

bool IsTooltipClass(HWND window) {
    char className[32] = "";
    GetClassNameA(window, className, sizeof className);
    return _stricmp(className, "tooltips_class32") == 0;
}

BOOL CALLBACK FindShownTooltip(HWND window, LPARAM found) {
    auto* result = reinterpret_cast<HWND*>(found);
    if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == *result &&
        IsTooltipClass(window)) {
        *result = window;
        return FALSE;
    }
    return TRUE;
}

// The tip window of `owner` that shows now, or null.
HWND ShownTooltip(HWND owner) {
    HWND found = owner;
    EnumWindows(FindShownTooltip, reinterpret_cast<LPARAM>(&found));
    return found == owner ? nullptr : found;
}

// A tip shows only after the pointer has rested a moment, so this waits for one; a
// tooltip control answers WM_GETTEXT with the tip it shows.
void RunTooltip(Session& session, char** arguments) {
    const DWORD waitMs = static_cast<DWORD>(ParseNumber(arguments[0]));
    HWND tip = nullptr;
    if (WaitUntil(waitMs, [&] { return (tip = ShownTooltip(CurrentDialog(session))); })) {
        std::printf("%s\n", TextOf(session, tip).c_str());
    }
}

struct Command {
    const char* name;
    int argumentCount;
    void (*run)(Session&, char**);
    const char* help;
};

const Command Commands[] = {
    {"timeout", 1, RunTimeout, "MS: how long later waits may take (default 30000)"},
    {"find", 1, RunFind, "CAPTION: wait for that dialog to show; it becomes current"},
    {"dismiss", 2, RunDismiss, "CAPTION ID: if that dialog shows, click ID and wait till gone"},
    {"wait-gone", 0, RunWaitGone, ": wait until the current dialog has closed"},
    {"get-text", 1, RunGetText, "ID: print the text (of a combo box: its edit field)"},
    {"set-text", 2, RunSetText, "ID TEXT: set the text directly (no typing)"},
    {"type", 2, RunType, "ID TEXT: select all, then type TEXT key by key"},
    {"get-check", 1, RunGetCheck, "ID: print the check state 0, 1 or 2"},
    {"check", 2, RunCheck, "ID STATE: click until the check state is STATE"},
    {"click", 1, RunClick, "ID: click the button"},
    {"close", 0, RunClose, ": click the dialog's close box"},
    {"combo-items", 1, RunComboItems, "ID: print the list entries, one a line"},
    {"combo-sel", 1, RunComboSel, "ID: print the selected entry's index, -1 for none"},
    {"combo-select", 2, RunComboSelect, "ID INDEX: pick that entry from the list"},
    {"controls", 0, RunControls, ": print the dialog, then each control (dialog units)"},
    {"repaint", 0, RunRepaint, ": paint the dialog now (before a screenshot)"},
    {"centre", 1, RunCentre, "ID: print the screen pixel X Y at the control's centre"},
    {"tooltip", 1, RunTooltip, "MS: wait up to MS for a tip of the dialog; print its text"},
    {nullptr, 0, nullptr, nullptr},
};

[[noreturn]] void Usage() {
    std::fputs("usage: e2e-driver COMMAND [ARGUMENT]... [COMMAND [ARGUMENT]...]...\n", stderr);
    for (const Command* command = Commands; command->name != nullptr; ++command) {
        std::fprintf(stderr, "  %s %s\n", command->name, command->help);
    }
    std::exit(2);
}

const Command& CommandNamed(const char* name) {
    for (const Command* command = Commands; command->name != nullptr; ++command) {
        if (std::strcmp(command->name, name) == 0) {
            return *command;
        }
    }
    Usage();
}

} // namespace

int main(int argc, char** argv) {
    // Plain "\n" line ends, so the shell side compares texts without stripping.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        Usage();
    }
    Session session;
    for (int next = 1; next < argc;) {
        const Command& command = CommandNamed(argv[next]);
        if (next + command.argumentCount >= argc) {
            Fail("%s needs %d argument(s)", command.name, command.argumentCount);
        }
        command.run(session, argv + next + 1);
        std::fflush(stdout);
        next += 1 + command.argumentCount;
    }
    return 0;
}
