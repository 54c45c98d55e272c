// In-memory dialog templates, byte by byte, little-endian whatever the machine.
// Each operation checks the room left before the block's end: a text longer than
// DialogTextUnits - 1 units is cut, and an item or header that does not fit gives
// a null position (bytes already written for it stay inside the block).
#include "dlgtemplate.h"

#include <cstdint>
#include <cstring>

#include "launch.h"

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

void PutWord(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutDword(BYTE* at, DWORD value) {
    PutWord(at, static_cast<WORD>(value));
    PutWord(at + 2, static_cast<WORD>(value >> 16));
}

// Puts one 16-bit value and returns the position after it, or null without room.
BYTE* AppendWord(BYTE* position, const BYTE* end, WORD value) {
    if (!Fits(position, end, 2)) {
        return nullptr;
    }
    PutWord(position, value);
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
    PutDword(buffer, TemplateStyle);
    PutWord(buffer + 10, 0); // x
    PutWord(buffer + 12, 0); // y
    PutWord(buffer + 14, width);
    PutWord(buffer + 18, 0); // no menu
    PutWord(buffer + 20, 0); // the predefined dialog class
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
    PutDword(position, style);
    PutWord(position + 8, static_cast<WORD>(x));
    PutWord(position + 10, static_cast<WORD>(y));
    PutWord(position + 12, static_cast<WORD>(cx));
    PutWord(position + 14, static_cast<WORD>(cy));
    PutWord(position + 16, id);
    PutWord(position + 18, ClassOrdinalMarker);
    PutWord(position + 20, classAtom);
    BYTE* next = position + ItemFixedBytes;
    next = text ? WriteDialogText(next, end, text) : AppendWord(next, end, 0);
    next = AppendWord(next, end, 0); // no creation data
    return AlignWithin(next, end);
}

void SetDialogTemplateSize(BYTE* buffer, WORD itemCount, WORD height) {
    PutWord(buffer + 8, itemCount);
    PutWord(buffer + 16, height);
}

void SetDialogTemplateWidth(BYTE* buffer, WORD width) {
    PutWord(buffer + 14, width);
}

HGLOBAL AllocateTemplateBlock(SIZE_T bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, bytes);
    if (!block) {
        ReportFatal("Unable to allocate memory");
    }
    return block;
}
