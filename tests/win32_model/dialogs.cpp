// SPDX-License-Identifier: BSD-2-Clause
// Modal dialogs of the model: creation from a template, the run with its queued
// user, EndDialog, and what a user does and sees.
#include "model.h"

using hostmodel::Model;
using hostmodel::Problem;

namespace {

// Runs modal dialogs as plain nested calls, with no message loop. Both DialogBox functions end in
// RunDialog, which builds the window tree, sends WM_INITDIALOG, hands the dialog to the next
// queued user, sends WM_DESTROY and returns the result. A user is a callback that drives the
// dialog through the host functions, and these call back into the dialog procedure. Users must
// therefore be queued before the call that opens their dialog. Misuse is reported through Problem,
// and the queue, the failure flag and the set of live windows sit in the shared Model.
std::unique_ptr<HostWindow> CreateDialogWindow(host::DialogInfo info, HWND owner, DLGPROC proc,
                                               HINSTANCE instance) {
    auto dialog = std::make_unique<HostWindow>();
    dialog->kind = HostWindow::Dialog;
    dialog->parent = owner;
    dialog->proc = proc;
    dialog->style = info.style;
    dialog->exStyle = info.exStyle;
    dialog->text = info.caption;
    info.instance = instance;
    for (const host::Control& control : info.controls) {
        auto child = std::make_unique<HostWindow>();
        child->kind = HostWindow::Control;
        child->parent = dialog.get();
        child->id = control.id;
        child->className = control.className;
        child->style = control.style;
        child->exStyle = control.exStyle;
        child->x = control.x;
        child->y = control.y;
        child->cx = control.cx;
        child->cy = control.cy;
        child->text = control.text;
        // The set holds bare addresses while the parent's vector owns the windows; each child has
        // its own allocation, so its address stays good as the vector grows.
        Model().liveWindows.insert(child.get());
        dialog->children.push_back(std::move(child));
    }
    // Moved only now, because the fields and the loop above still read info.
    dialog->info = std::move(info);
    Model().liveWindows.insert(dialog.get());
    return dialog;
}

// Searches in template order; null when no control has the style, and WM_INITDIALOG then carries a
// zero wParam.
HostWindow* FirstTabStop(HostWindow* dialog) {
    for (auto& child : dialog->children) {
        if (child->style & WS_TABSTOP) {
            return child.get();
        }
    }
    return nullptr;
}

// Sets the same -1 that a failed creation returns, so the program's call still comes back instead
// of hanging.
void EndWithProblem(HostWindow* dialog, const std::string& problem) {
    Problem("dialog \"" + dialog->text + "\": " + problem);
    dialog->ended = true;
    dialog->result = -1;
}

INT_PTR RunDialog(const BYTE* bytes, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param) {
    // The flag works once and is tested before anything else: the procedure is not called and no
    // queued user is used up.
    if (Model().failNextDialog) {
        Model().failNextDialog = false;
        return -1;
    }
    if (!bytes || !proc || (owner && !hostmodel::LiveWindow(owner))) {
        Problem("DialogBox call without a template, a procedure or a live owner");
        return -1;
    }
    auto dialog = CreateDialogWindow(hostmodel::ParseTemplate(bytes), owner, proc, instance);
    HostWindow* window = dialog.get();
    proc(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(window)), param);
    // A procedure may end its dialog during WM_INITDIALOG; then no user is needed and the queue
    // stays as it was.
    if (!window->ended && Model().users.empty()) {
        EndWithProblem(window, "opened with no user queued");
    }
    if (!window->ended) {
        // Taken off the queue before it runs, so that a second dialog opened by this user's click
        // gets the next user. With A and B queued, A clicks a button that opens another dialog, B
        // handles that one, and then A carries on.
        host::User user = std::move(Model().users.front());
        Model().users.pop_front();
        user(window);
        if (!window->ended) {
            EndWithProblem(window, "its user returned and left it open");
        }
    }
    // Sent while the window is still in place, so the procedure can read its controls. The local
    // unique_ptr keeps the object until return, which lets the result be read after the tree is
    // taken down.
    proc(window, WM_DESTROY, 0, 0);
    hostmodel::DestroyWindowTree(window);
    return window->result;
}

// The dialog a user acts on: live and not yet ended.
HostWindow* OpenDialog(HWND dialog, const char* action) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    if (!window || window->kind != HostWindow::Dialog || window->ended) {
        Problem(std::string(action) + " on a window that is not an open dialog");
        return nullptr;
    }
    return window;
}

// Unlike OpenDialog, this accepts a dialog that has ended but is still live, so its controls can
// be read after EndDialog until RunDialog destroys it.
HostWindow* ControlOf(HWND dialog, int id, const char* action) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    HostWindow* control =
        window && window->kind == HostWindow::Dialog ? hostmodel::FindControl(window, id) : nullptr;
    if (!control) {
        Problem(std::string(action) + ": the dialog has no control " + std::to_string(id));
    }
    return control;
}

// The program's combo boxes are drop-down lists or drop-downs with an edit field.
bool IsEditableCombo(const HostWindow* control) {
    // The low two bits are a number, not separate flags: CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is
    // 3, so testing the one bit would also take the lists.
    return control->className == "COMBOBOX" && (control->style & 3) == CBS_DROPDOWN;
}

// The control may be missing, as when Escape is pressed in a dialog without a Cancel button; the
// command is sent all the same, with a zero lParam.
void Command(HostWindow* dialog, int id) {
    HostWindow* control = hostmodel::FindControl(dialog, id);
    dialog->proc(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    if (!IS_INTRESOURCE(templateName)) {
        Problem("DialogBoxParamA with a named template: the program's dialogs have numbers");
        return -1;
    }
    auto dialogTemplate = host::ProgramDialogTemplate(LOWORD(templateName));
    if (!dialogTemplate) {
        Problem("DialogBoxParamA: setup.rc has no dialog " + std::to_string(LOWORD(templateName)));
        return -1;
    }
    return RunDialog(reinterpret_cast<const BYTE*>(dialogTemplate), instance, owner, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM param) {
    return RunDialog(reinterpret_cast<const BYTE*>(dialogTemplate), instance, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    if (!window || window->kind != HostWindow::Dialog) {
        return FALSE;
    }
    // Only marks the dialog. The window lives on until control returns to RunDialog, and a second
    // call before that replaces the result.
    window->ended = true;
    window->result = result;
    return TRUE;
}

namespace host {

void QueueUser(User user) {
    Model().users.push_back(std::move(user));
}

int PendingUsers() {
    return static_cast<int>(Model().users.size());
}

void FailNextDialogCreation() {
    Model().failNextDialog = true;
}

DialogInfo Describe(HWND dialog) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    if (!window || window->kind != HostWindow::Dialog) {
        Problem("Describe of a window that is not a dialog");
        return {};
    }
    // Starts from the template's description, then puts in the caption and controls as they are
    // now, so texts changed since creation show up.
    DialogInfo info = window->info;
    info.caption = window->text;
    info.controls.clear();
    for (const auto& child : window->children) {
        Control control{child->id, child->className, child->style, child->x,      child->y,
                        child->cx, child->cy,        child->text,  child->exStyle};
        info.controls.push_back(control);
    }
    return info;
}

HWND Owner(HWND dialog) {
    HostWindow* window = hostmodel::LiveWindow(dialog);
    return window ? window->parent : nullptr;
}

void Click(HWND dialog, int id) {
    if (!OpenDialog(dialog, "Click")) {
        return;
    }
    HostWindow* control = ControlOf(dialog, id, "Click");
    if (control && !hostmodel::ClickButton(control)) {
        Problem("Click on control " + std::to_string(id) + ", which is no button");
    }
}

// Typing replaces the whole text, one character at a time as a person types: an
// edit takes no more than its limit and, with ES_NUMBER, only digits.
void Type(HWND dialog, int id, const std::string& text) {
    if (!OpenDialog(dialog, "Type")) {
        return;
    }
    HostWindow* control = ControlOf(dialog, id, "Type");
    if (!control) {
        return;
    }
    if (IsEditableCombo(control)) {
        control->text = text;
        // Typed text is not a picked item, so the selection is dropped even if the text equals an
        // entry.
        control->selection = -1;
        hostmodel::Notify(control, CBN_EDITCHANGE);
        return;
    }
    if (control->className != "EDIT") {
        Problem("Type into control " + std::to_string(id) + ", which takes no typing");
        return;
    }
    // Refused characters do not count towards the limit, and a limit of 0 means none. With
    // ES_NUMBER and a limit of 2, "1a23" gives "12": the a is refused and the 3 finds the field
    // full.
    std::string typed;
    for (char c : text) {
        bool refused = (control->style & ES_NUMBER) && (c < '0' || c > '9');
        bool full = control->limit > 0 && static_cast<int>(typed.size()) >= control->limit;
        if (!refused && !full) {
            typed += c;
        }
    }
    control->text = typed;
    // Text and flag are set before the notification, so a handler for EN_CHANGE already sees the
    // new state.
    control->modified = true;
    hostmodel::Notify(control, EN_CHANGE);
}

void PressEnter(HWND dialog) {
    HostWindow* window = OpenDialog(dialog, "PressEnter");
    if (!window) {
        return;
    }
    // IDOK stands when no default button is found. The type is compared under its mask because
    // button types are numbers too: BS_DEFPUSHBUTTON is 1, and BS_AUTOCHECKBOX, 3, contains the
    // same bit.
    int id = IDOK;
    for (const auto& child : window->children) {
        if (child->className == "BUTTON" && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            id = child->id;
            break;
        }
    }
    Command(window, id);
}

void PressEscape(HWND dialog) {
    if (HostWindow* window = OpenDialog(dialog, "PressEscape")) {
        Command(window, IDCANCEL);
    }
}

void PickComboItem(HWND dialog, int id, int index) {
    if (!OpenDialog(dialog, "PickComboItem")) {
        return;
    }
    HostWindow* control = ControlOf(dialog, id, "PickComboItem");
    if (!control || control->className != "COMBOBOX") {
        Problem("PickComboItem on control " + std::to_string(id) + ", which is no combo box");
        return;
    }
    if (index < 0 || index >= static_cast<int>(control->items.size())) {
        Problem("PickComboItem: combo box " + std::to_string(id) + " has no item " +
                std::to_string(index));
        return;
    }
    // Selection and text change together, before the program is told, so its handler can read
    // either.
    control->selection = index;
    control->text = control->items[index].text;
    hostmodel::Notify(control, CBN_SELCHANGE);
}

std::string Text(HWND dialog, int id) {
    HostWindow* control = ControlOf(dialog, id, "Text");
    return control ? control->text : std::string();
}

bool IsChecked(HWND dialog, int id) {
    HostWindow* control = ControlOf(dialog, id, "IsChecked");
    // A button in the indeterminate state counts as not checked.
    return control && control->check == BST_CHECKED;
}

std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> texts;
    if (HostWindow* control = ControlOf(dialog, id, "ComboItems")) {
        for (const ComboItem& item : control->items) {
            texts.push_back(item.text);
        }
    }
    return texts;
}

int ComboSelection(HWND dialog, int id) {
    HostWindow* control = ControlOf(dialog, id, "ComboSelection");
    // -1 stands both for no selection and for a missing control; only the latter is also reported
    // as a problem.
    return control ? control->selection : -1;
}

int TextLimit(HWND dialog, int id) {
    HostWindow* control = ControlOf(dialog, id, "TextLimit");
    return control ? control->limit : 0;
}

} // namespace host
