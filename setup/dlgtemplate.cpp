// SPDX-License-Identifier: BSD-2-Clause
// In-memory dialog templates, byte by byte, little-endian whatever the machine.
// Each operation checks the room left before the block's end: a text longer than
// DialogTextUnits - 1 units is cut, and an item or header that does not fit gives
// a null position (bytes already written for it stay inside the block).
#include "dlgtemplate.h"

#include "little_endian.h"
#include "program.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr DWORD TemplateStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
constexpr WORD TemplatePointSize = 8;
const char TemplateFont[] = "MS Shell Dlg";
constexpr WORD ClassOrdinalMarker = 0xFFFF;

// Header and item offsets: what the DLGTEMPLATE and DLGITEMTEMPLATE records hold.
constexpr int HeaderFixedBytes = 22; // style to window class, before the caption
constexpr int ItemFixedBytes = 22;   // style to class atom, before the text

bool Fits(const BYTE* position, const BYTE* end, std::ptrdiff_t bytes) {
    return position && end - position >= bytes;
}

// Puts one 16-bit value and returns the position after it, or null without room.
BYTE* AppendWord(BYTE* position, const BYTE* end, WORD value) {
    if (!Fits(position, end, 2)) {
        return nullptr;
    }
    WriteLittleEndian16(position, value);
    return position + 2;
}

// The text's UTF-16 units with the terminator, at most DialogTextUnits; a longer text
// is cut to its first DialogTextUnits - 1 characters.
int ConvertDialogText(const char* text, WCHAR (&units)[DialogTextUnits]) {
    int count = MultiByteToWideChar(CP_ACP, 0, text, -1, units, DialogTextUnits);
    if (count == 0) {
        count =
            MultiByteToWideChar(CP_ACP, 0, text, DialogTextUnits - 1, units, DialogTextUnits - 1);
        units[count++] = 0;
    }
    return count;
}

// The aligned position, or null when the alignment itself runs past the end.
BYTE* AlignWithin(BYTE* position, const BYTE* end) {
    BYTE* aligned = AlignToDword(position);
    return aligned && aligned - position <= end - position ? aligned : nullptr;
}

} // namespace

BYTE* AlignToDword(BYTE* position) {
    if (!position) {
        return nullptr;
    }
    return reinterpret_cast<BYTE*>((reinterpret_cast<std::uintptr_t>(position) + 3) &
                                   ~std::uintptr_t(3));
}

BYTE* WriteDialogText(BYTE* position, const BYTE* end, const char* text) {
    WCHAR units[DialogTextUnits];
    int count = ConvertDialogText(text, units);
    for (int i = 0; i < count && position; ++i) {
        position = AppendWord(position, end, units[i]);
    }
    return position;
}

BYTE* BeginDialogTemplate(BYTE* buffer, const BYTE* end, const char* caption, WORD width) {
    if (!Fits(buffer, end, HeaderFixedBytes)) {
        return nullptr;
    }
    WriteLittleEndian32(buffer, TemplateStyle);
    WriteLittleEndian16(buffer + 10, 0); // x
    WriteLittleEndian16(buffer + 12, 0); // y
    WriteLittleEndian16(buffer + 14, width);
    WriteLittleEndian16(buffer + 18, 0); // no menu
    WriteLittleEndian16(buffer + 20, 0); // the predefined dialog class
    BYTE* position = WriteDialogText(buffer + HeaderFixedBytes, end, caption);
    position = AppendWord(position, end, TemplatePointSize);
    position = position ? WriteDialogText(position, end, TemplateFont) : nullptr;
    return AlignWithin(position, end);
}

BYTE* AppendDialogItem(BYTE* position, const BYTE* end, const char* text, short x, short y,
                       short cx, short cy, DWORD style, WORD id, WORD classAtom) {
    if (!Fits(position, end, ItemFixedBytes)) {
        return nullptr;
    }
    WriteLittleEndian32(position, style);
    WriteLittleEndian16(position + 8, static_cast<WORD>(x));
    WriteLittleEndian16(position + 10, static_cast<WORD>(y));
    WriteLittleEndian16(position + 12, static_cast<WORD>(cx));
    WriteLittleEndian16(position + 14, static_cast<WORD>(cy));
    WriteLittleEndian16(position + 16, id);
    WriteLittleEndian16(position + 18, ClassOrdinalMarker);
    WriteLittleEndian16(position + 20, classAtom);
    BYTE* next = position + ItemFixedBytes;
    next = text ? WriteDialogText(next, end, text) : AppendWord(next, end, 0);
    next = AppendWord(next, end, 0); // no creation data
    return AlignWithin(next, end);
}

void SetDialogTemplateSize(BYTE* buffer, WORD itemCount, WORD height) {
    WriteLittleEndian16(buffer + 8, itemCount);
    WriteLittleEndian16(buffer + 16, height);
}

void SetDialogTemplateWidth(BYTE* buffer, WORD width) {
    WriteLittleEndian16(buffer + 14, width);
}

HGLOBAL AllocateTemplateBlock(SIZE_T bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, bytes);
    if (!block) {
        ReportFatal("Unable to allocate memory");
    }
    return block;
}
