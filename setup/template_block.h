// SPDX-License-Identifier: BSD-2-Clause
// Dialog templates built in memory from rows of items, in a block of global memory
// that a modal dialog of the program runs from.
#pragma once

#include "platform.h"

#include <functional>

// Child control styles of the built dialogs.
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

// A template being written into a block: where the next item goes (null once
// something did not fit) and how many items were appended.
struct TemplateBlock {
    BYTE* buffer;
    const BYTE* end;
    BYTE* position;
    WORD itemCount;
};

// Allocates a block of the given size and has write write the template into it;
// while the template does not fit, does the same again in twice the room. Reports
// "Unable to allocate memory" through ReportFatal when a block cannot be allocated.
HGLOBAL BuildTemplate(SIZE_T bytes, const std::function<void(TemplateBlock&)>& write);

// What write calls: the header first, then the items, then the final size.
void BeginTemplate(TemplateBlock& block, const char* caption, WORD width);
void AppendItem(TemplateBlock& block, const TemplateItem& item);
// Appends every item of a table ended by an item without text, moved down by top.
void AppendItems(TemplateBlock& block, const TemplateItem* items, short top = 0);
// Stores the item count and the height.
void FinishTemplate(TemplateBlock& block, WORD height);

// Runs a template block as a modal dialog of the program, owned by owner, and frees
// the block when the dialog has ended. Returns the dialog's result, -1 when the
// dialog could not be created.
INT_PTR RunTemplateDialog(HGLOBAL block, HWND owner, DLGPROC proc);
