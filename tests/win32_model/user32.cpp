// SPDX-License-Identifier: BSD-2-Clause
// USER32 and COMCTL32 of the model: windows and the messages and calls that act on
// dialog controls (static, edit, button, combo box) and on the tooltip window.
#include "model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using hostmodel::Model;

namespace {

// The one class CreateWindowExA makes a window for. IsClass and CreateWindowExA both compare it
// without regard to case.
const char TooltipClass[] = "tooltips_class32";

// A dialog matches no class, so calls meant for buttons, edits or combo boxes refuse it whatever
// its className holds.
bool IsClass(const HostWindow* window, const char* className) {
    return window->kind != HostWindow::Dialog &&
           hostmodel::SameIgnoringCase(window->className, className);
}

// The low four bits hold a number, not flags, so they are masked and compared whole.
// BS_AUTORADIOBUTTON (9) shares bit 0 with BS_DEFPUSHBUTTON (1), and a test of that bit alone
// would confuse the two.
DWORD ButtonType(const HostWindow* button) {
    return button->style & BS_TYPEMASK;
}

bool IsRadio(const HostWindow* window) {
    return IsClass(window, "BUTTON") && ButtonType(window) == BS_AUTORADIOBUTTON;
}

// Copies a text the way every Win32 "get text" call does: at most size - 1
// characters and a NUL; nothing with no room. The result is the characters copied.
int CopyText(const std::string& text, LPSTR destination, int size) {
    if (!destination || size <= 0) {
        return 0;
    }
    // One place is kept for the NUL: "Hello" with size 4 gives count 3, so "Hel" and the NUL fill
    // the buffer exactly.
    int count = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(destination, text.data(), static_cast<std::size_t>(count));
    destination[count] = '\0';
    return count;
}

// As under Windows, setting a combo box's own text leaves its list selection alone:
// a program that shows a text which is no list entry clears the selection itself.
void SetText(HostWindow* window, LPCSTR text) {
    window->text = text ? text : "";
    // A text set by the program is no edit by the user, so EM_GETMODIFY answers 0 again
    // afterwards.
    window->modified = false;
}

LRESULT Unmodelled(HostWindow* window, UINT message) {
    char text[96];
    std::snprintf(text, sizeof text, "message 0x%04X to a %s is not modelled", message,
                  window->kind == HostWindow::Dialog ? "dialog" : window->className.c_str());
    hostmodel::Problem(text);
    return 0;
}

// The program's combo boxes do not sort: an item goes to the end of the list.
int AddComboItem(HostWindow* combo, LPCSTR text) {
    // Item data starts at 0, which is what CB_GETITEMDATA gives until CB_SETITEMDATA stores
    // something else.
    combo->items.push_back({text ? text : "", 0});
    return static_cast<int>(combo->items.size()) - 1;
}

LRESULT ComboMessage(HostWindow* combo, UINT message, WPARAM wParam, LPARAM lParam) {
    // The index is worked out before the message is known, but only the selection and item data
    // cases use it. A wParam of -1 turns back into int -1 here and so counts as invalid.
    int index = static_cast<int>(wParam);
    bool valid = index >= 0 && index < static_cast<int>(combo->items.size());
    switch (message) {
    case CB_ADDSTRING:
        return AddComboItem(combo, reinterpret_cast<LPCSTR>(lParam));
    case CB_GETCOUNT:
        return static_cast<LRESULT>(combo->items.size());
    case CB_GETCURSEL:
        return combo->selection;
    case CB_SETCURSEL:
        // An index outside the list, -1 included, clears both selection and text and returns
        // CB_ERR. That is the way to deselect, so CB_ERR is no failure in that case. No
        // CBN_SELCHANGE is sent.
        combo->selection = valid ? index : -1;
        combo->text = valid ? combo->items[index].text : "";
        return valid ? index : CB_ERR;
    case CB_GETITEMDATA:
        return valid ? combo->items[index].data : CB_ERR;
    case CB_SETITEMDATA:
        if (valid) {
            combo->items[index].data = lParam;
        }
        return valid ? TRUE : CB_ERR;
    }
    return Unmodelled(combo, message);
}

// Only records the tool for host::Tooltips(); nothing is shown. DestroyWindowTree leaves these
// records in place, so a window handle in one may outlive its window; check it with WindowExists
// before use.
LRESULT AddTool(HostWindow* tooltip, const TOOLINFOA* info) {
    host::Tooltip tool{
        tooltip, info->cbSize, info->uFlags, info->hwnd, 0, info->lpszText ? info->lpszText : ""};
    // With TTF_IDISHWND, uId carries a window handle instead of an id. It is turned into the
    // control's id so that tests can look up both forms alike; a handle that is not live gives 0.
    if (info->uFlags & TTF_IDISHWND) {
        HostWindow* window = hostmodel::LiveWindow(reinterpret_cast<HWND>(info->uId));
        tool.controlId = window ? window->id : 0;
    } else {
        tool.controlId = static_cast<int>(info->uId);
    }
    Model().tooltips.push_back(tool);
    return TRUE;
}

LRESULT ControlMessage(HostWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A combo box handles its whole set of messages in one place, so this test comes first. Of the
    // rest, only two edit messages and TTM_ADDTOOLA are known; a message sent to a button or a
    // static ends in Unmodelled.
    if (IsClass(window, "COMBOBOX")) {
        return ComboMessage(window, message, wParam, lParam);
    }
    if (IsClass(window, "EDIT") && message == EM_LIMITTEXT) {
        // The limit is only stored. SetText does not apply it, just as Windows limits what the
        // user types and not what the program sets.
        window->limit = static_cast<int>(wParam);
        return 0;
    }
    if (IsClass(window, "EDIT") && message == EM_GETMODIFY) {
        return window->modified;
    }
    if (IsClass(window, TooltipClass) && message == TTM_ADDTOOLA) {
        return AddTool(window, reinterpret_cast<const TOOLINFOA*>(lParam));
    }
    return Unmodelled(window, message);
}

// GetDlgItemInt's reading: leading blanks, a '-' only when signed, then nothing but
// decimal digits whose value fits the type; anything else is no number.
bool ParseDialogInt(const std::string& text, bool isSigned, UINT& value) {
    std::size_t at = text.find_first_not_of(' ');
    // Covers both an empty text and one made of blanks only.
    if (at == std::string::npos) {
        return false;
    }
    bool negative = isSigned && text[at] == '-';
    at += negative;
    // A lone "-" has no digits and is refused here; without this test the loop would not run and
    // the text would read as 0.
    if (at == text.size()) {
        return false;
    }
    unsigned long long magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(text[at] - '0');
        // Checked after each digit, so the 64-bit magnitude stays far from overflow however long
        // the text is.
        if (magnitude > 0xFFFFFFFFull) {
            return false;
        }
    }
    // A negative number may go one further than a positive one: "-2147483648" is accepted,
    // "2147483648" only when unsigned.
    unsigned long long limit = !isSigned ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit) {
        return false;
    }
    // The subtraction wraps and the cast keeps the low 32 bits: "-5" gives 0xFFFFFFFB, which the
    // caller reads as -5 once it casts to int.
    value = static_cast<UINT>(negative ? 0 - magnitude : magnitude);
    return true;
}

// The one window slot the program uses is a dialog's DWLP_USER.
HostWindow* UserSlotOwner(HWND window, int index) {
    HostWindow* target = hostmodel::LiveWindow(window);
    // A null target falls through to the last return without a second report, since LiveWindow has
    // already dealt with it.
    if (target && (index != DWLP_USER || target->kind != HostWindow::Dialog)) {
        hostmodel::Problem("window slot that is not modelled: only a dialog's DWLP_USER is");
        return nullptr;
    }
    return target;
}

// An id the dialog lacks gives null without a Problem, because GetDlgItem returns null and
// LiveWindow accepts null quietly.
HostWindow* DialogItem(HWND dialog, int id) {
    return hostmodel::LiveWindow(GetDlgItem(dialog, id));
}

} // namespace

namespace hostmodel {

// The gate for handles that come from the program. An HWND is the HostWindow pointer itself, so it
// must be looked up in the live set before anything reads through it; the lookup uses only the
// pointer's value. Null is passed back quietly, while an unknown handle is reported.
HostWindow* LiveWindow(HWND window) {
    if (!window) {
        return nullptr;
    }
    if (!Model().liveWindows.count(window)) {
        Problem("call on a window that does not exist (any more)");
        return nullptr;
    }
    return window;
}

// Looks at direct children only, in order, so the first of several controls with the same id wins.
// The dialog must not be null.
HostWindow* FindControl(HostWindow* dialog, int id) {
    for (auto& child : dialog->children) {
        if (child->id == id) {
            return child.get();
        }
    }
    return nullptr;
}

// Ends the life of a window's handles: its children, the popups it owns and the window itself.
// Children and window stay allocated here and merely stop being live, whereas the popups belong to
// the model and are freed.
void DestroyWindowTree(HostWindow* window) {
    for (auto& child : window->children) {
        Model().liveWindows.erase(child.get());
    }
    auto& popups = Model().popups;
    for (auto popup = popups.begin(); popup != popups.end();) {
        if ((*popup)->parent == window) {
            // The handle leaves the live set first, because erasing the popup destroys the window
            // that the pointer comes from.
            Model().liveWindows.erase(popup->get());
            popup = popups.erase(popup);
        } else {
            ++popup;
        }
    }
    Model().liveWindows.erase(window);
}

// Calls the dialog procedure directly, so its handler has finished when this returns. The control
// needs a parent with a procedure. Id 1001 with EN_CHANGE arrives as wParam 0x030003E9.
LRESULT Notify(HostWindow* control, WORD code) {
    HostWindow* dialog = control->parent;
    return dialog->proc(dialog, WM_COMMAND, MAKEWPARAM(control->id, code),
                        reinterpret_cast<LPARAM>(control));
}

// Plays a user's click. The check state changes before BN_CLICKED goes out, so a handler that asks
// IsDlgButtonChecked sees the new state. Push buttons only notify; a window that is no button
// gives false.
bool ClickButton(HostWindow* button) {
    if (!IsClass(button, "BUTTON")) {
        return false;
    }
    switch (ButtonType(button)) {
    case BS_AUTOCHECKBOX:
        button->check = button->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        break;
    case BS_AUTORADIOBUTTON: {
        // The group runs from the nearest WS_GROUP control at or before the button
        // up to the next WS_GROUP control.
        auto& siblings = button->parent->children;
        auto at = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& sibling) { return sibling.get() == button; });
        auto first = at;
        // Without any WS_GROUP before the button, the walk stops at the dialog's first control,
        // which then opens the group.
        while (first != siblings.begin() && !((*first)->style & WS_GROUP)) {
            --first;
        }
        // The first control usually carries WS_GROUP itself, so it is exempt from the end test;
        // otherwise the loop would stop at once. With radios A (WS_GROUP), B, C and then D
        // (WS_GROUP), a click on C clears A, B and C and leaves D alone.
        for (auto it = first; it != siblings.end() && (it == first || !((*it)->style & WS_GROUP));
             ++it) {
            if (IsRadio(it->get())) {
                (*it)->check = BST_UNCHECKED;
            }
        }
        // Must follow the loop, which has cleared this button along with the others.
        button->check = BST_CHECKED;
        break;
    }
    }
    Notify(button, BN_CLICKED);
    return true;
}

} // namespace hostmodel

HWND GetDlgItem(HWND dialog, int id) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    if (!window || window->kind != HostWindow::Dialog) {
        return nullptr;
    }
    return hostmodel::FindControl(window, id);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HostWindow* target = hostmodel::LiveWindow(window);
    if (!target) {
        return 0;
    }
    // A dialog's messages go straight to its procedure, and the procedure's return value is the
    // result.
    if (target->kind == HostWindow::Dialog) {
        return target->proc(target, message, wParam, lParam);
    }
    return ControlMessage(target, message, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    // A missing control yields a null handle and thus 0, which for CB_GETCURSEL looks the same as
    // the first item being selected.
    return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    HostWindow* target = hostmodel::LiveWindow(window);
    if (!target) {
        return FALSE;
    }
    SetText(target, text);
    return TRUE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
    HostWindow* target = hostmodel::LiveWindow(window);
    if (!target) {
        // Leaves an empty, terminated text in the caller's buffer when the window is missing, so
        // the buffer can be read without checking the result.
        CopyText("", text, size);
        return 0;
    }
    return CopyText(target->text, text, size);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    return SetWindowTextA(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest result, "-2147483648", needs 12 bytes with its NUL.
    char text[16];
    if (isSigned) {
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    HostWindow* control = DialogItem(dialog, id);
    UINT value = 0;
    bool ok = control && ParseDialogInt(control->text, isSigned, value);
    // The flag is optional, but it is the only way to tell a text of "0" from one that is no
    // number, as both return 0.
    if (translated) {
        *translated = ok;
    }
    return ok ? value : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT state) {
    HostWindow* control = DialogItem(dialog, id);
    if (!control || !IsClass(control, "BUTTON")) {
        return FALSE;
    }
    // Sets this one button only: the other radio buttons of its group keep their state and no
    // BN_CLICKED is sent, unlike ClickButton.
    control->check = state;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HostWindow* control = DialogItem(dialog, id);
    return control && IsClass(control, "BUTTON") ? control->check : BST_UNCHECKED;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    HostWindow* dialog = UserSlotOwner(window, index);
    if (!dialog) {
        return 0;
    }
    // The old value is the result, so a first call on a slot still at 0 returns the same 0 as a
    // failed call.
    LONG_PTR previous = dialog->user;
    dialog->user = value;
    return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    HostWindow* dialog = UserSlotOwner(window, index);
    return dialog ? dialog->user : 0;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    host::MessageBoxShown shown{owner, text ? text : "", caption ? caption : "", type};
    // On stderr too, so that a death test can see what a dying program showed.
    std::fprintf(stderr, "MessageBoxA [%s] %s, type 0x%X: %s\n", shown.caption.c_str(),
                 owner ? "owned" : "no owner", type, shown.text.c_str());
    // Kept in the order shown, for host::MessageBoxes(). The call never waits and answers IDOK
    // whatever buttons the type asks for.
    Model().messageBoxes.push_back(shown);
    return IDOK;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Every call is recorded, refused ones too; a refused call keeps the null window set here.
    host::CreatedWindow record{nullptr,
                               className ? className : "",
                               title ? title : "",
                               exStyle,
                               style,
                               x,
                               y,
                               width,
                               height,
                               parent,
                               menu,
                               instance,
                               param};
    bool known = hostmodel::SameIgnoringCase(record.className, TooltipClass);
    HostWindow* owner = hostmodel::LiveWindow(parent);
    // LiveWindow gives null both for no parent and for a dead one. The last test lets the first
    // case through and refuses the second.
    if (known && !Model().failWindowCreation && (owner || !parent)) {
        auto window = std::make_unique<HostWindow>();
        window->kind = HostWindow::Popup;
        window->parent = owner;
        window->className = TooltipClass;
        window->style = style;
        window->exStyle = exStyle;
        window->text = record.title;
        // The raw pointer is taken before the move below, after which the local pointer is empty.
        // The model owns the window until DestroyWindowTree removes it with its parent.
        record.window = window.get();
        Model().liveWindows.insert(window.get());
        Model().popups.push_back(std::move(window));
    }
    Model().createdWindows.push_back(record);
    return record.window;
}

void InitCommonControls() {
    Model().commonControls = true;
}

namespace host {

std::vector<MessageBoxShown> MessageBoxes() {
    return Model().messageBoxes;
}

std::vector<Tooltip> Tooltips() {
    return Model().tooltips;
}

// Stays in force until called again with false; meanwhile CreateWindowExA returns null but still
// records its calls.
void FailWindowCreation(bool fail) {
    Model().failWindowCreation = fail;
}

std::vector<CreatedWindow> CreatedWindows() {
    return Model().createdWindows;
}

bool CommonControlsInitialised() {
    return Model().commonControls;
}

// Unlike LiveWindow, this reports no Problem for a dead handle, so a test may ask about a window
// it expects to be gone.
bool WindowExists(HWND window) {
    return window && Model().liveWindows.count(window);
}

} // namespace host
