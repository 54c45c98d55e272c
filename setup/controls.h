// The Controls dialog and the key picker ("Select Key") that it opens. Both are
// built in memory at each opening: the Controls dialog from the bindings of that
// moment, the picker from KeyPickerLayout.
#ifndef VARNIX_SETUP_CONTROLS_H
#define VARNIX_SETUP_CONTROLS_H

#include "platform.h"

// ---- Template blocks of both dialogs -----------------------------------------------

// Child control styles of both dialogs.
constexpr DWORD ChildStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD PushButtonStyle = ChildStyle | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD FirstPushButtonStyle = PushButtonStyle | WS_GROUP;
constexpr DWORD TextStyle = ChildStyle | SS_LEFT;
// Only digits can be typed; the fields are not tab stops.
constexpr DWORD NumberFieldStyle = ChildStyle | WS_BORDER | ES_NUMBER | ES_LEFT;
constexpr DWORD CheckBoxStyle = ChildStyle | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD DefaultButtonStyle = ChildStyle | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON;

struct TemplateItem {
    const char* text; // null for none; a null text also ends a table of items
    short x, y, cx, cy;
    DWORD style;
    WORD id;
    WORD classAtom;
};

// A template being written into its locked block, counting the items it appends.
struct TemplateBlock {
    HGLOBAL handle;
    BYTE* buffer;
    const BYTE* end;
    BYTE* position;
    WORD itemCount;
};

// Allocates and locks a block of the given size and writes the header.
TemplateBlock BeginTemplate(SIZE_T bytes, const char* caption, WORD width);
void AppendItem(TemplateBlock& block, const TemplateItem& item);
// Stores the item count and height, unlocks the block and returns it.
HGLOBAL FinishTemplate(TemplateBlock& block, WORD height);

// Runs a template block as a modal dialog of the program, owned by owner, and frees
// the block when the dialog has ended. Returns the dialog's result, -1 when the
// dialog could not be created.
INT_PTR RunTemplateDialog(HGLOBAL block, HWND owner, DLGPROC proc);

// ---- Controls dialog -------------------------------------------------------------

constexpr SIZE_T ControlsTemplateBytes = 2048;

HGLOBAL BuildControlsTemplate();
INT_PTR CALLBACK ControlsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void FillControlsDialog(HWND window);
void StoreControlsDialog(HWND window);
// Shows the key name of key action k in its text beside the action's button.
void ShowKeyName(HWND window, int k);

// ---- Key picker ------------------------------------------------------------------

constexpr SIZE_T KeyPickerTemplateBytes = 10240;
constexpr int KeyPickerLayoutLength = 108;

// The keyboard picture, row by row: -N makes the next key or gap N units wide, -1 is
// a gap, a positive element is a key with that key code, 0 ends a row and a second 0
// the table. A key's button has the id 1000 + its index here.
extern const int KeyPickerLayout[KeyPickerLayoutLength];

HGLOBAL BuildKeyPickerTemplate();
// Ends the dialog with 0 for Escape, with the key code of the clicked key otherwise.
INT_PTR CALLBACK KeyPickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the picker for key action k (a row of KeyBindingTable) of the Controls dialog.
void PickKey(HWND controlsDialog, int k);

#endif
