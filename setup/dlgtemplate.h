// SPDX-License-Identifier: BSD-2-Clause
// Builds Win32 in-memory dialog templates: a DLGTEMPLATE header with caption and
// font, then one DLGITEMTEMPLATE per control of a predefined class. Pure byte
// writing into a zero-filled, 4-byte aligned block owned by the caller; fields not
// written and alignment bytes rely on the zero fill.
//
// Every operation takes the end of the block and never writes past it. Positions
// are byte addresses inside the block; each operation returns the next position (a
// multiple of 4 from the block's start) or null when what it would write does not
// fit. Given a null position an operation writes nothing and returns null, so a
// caller appends all its items and checks the last position once.
#pragma once

#include "platform.h"

enum DialogClassAtom : WORD {
    ButtonClass = 0x0080,
    EditClass = 0x0081,
    StaticClass = 0x0082,
};

// A text is converted into at most this many UTF-16 units, its terminator included.
constexpr int DialogTextUnits = 50;

BYTE* BeginDialogTemplate(BYTE* buffer, const BYTE* end, const char* caption, WORD width);
BYTE* AppendDialogItem(BYTE* position, const BYTE* end, const char* text, short x, short y,
                       short cx, short cy, DWORD style, WORD id, WORD classAtom);
BYTE* WriteDialogText(BYTE* position, const BYTE* end, const char* text);
BYTE* AlignToDword(BYTE* position);

// Stores the item count and height (and optionally replaces the width) in the header.
void SetDialogTemplateSize(BYTE* buffer, WORD itemCount, WORD height);
void SetDialogTemplateWidth(BYTE* buffer, WORD width);

// Allocates a zero-filled template block of the given size; reports "Unable to
// allocate memory" through ReportFatal when it cannot.
HGLOBAL AllocateTemplateBlock(SIZE_T bytes);
