// SPDX-License-Identifier: BSD-2-Clause
// Dialog templates: the parser of DLGTEMPLATE, the one form the program's builder
// and its resource script produce, used by both DialogBox* calls, and the program's own dialog
// resources from setup.rc, compiled to a .res file at build time and embedded as bytes
// (resources.cpp, generated).
#include "model.h"

extern const unsigned char HostProgramResources[];
extern const std::size_t HostProgramResourcesSize;

namespace {

constexpr WORD DialogResourceType = 5; // RT_DIALOG
constexpr WORD OrdinalMarker = 0xFFFF;

const char* const PredefinedClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                         "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr WORD FirstClassAtom = 0x0080;

class Reader {
  public:
    Reader(const BYTE* base, std::size_t at = 0) : base_(base), at_(at) {}

    WORD Word() {
        WORD value = static_cast<WORD>(base_[at_] | base_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    DWORD Dword() {
        DWORD low = Word();
        return low | DWORD(Word()) << 16;
    }
    short Short() { return static_cast<short>(Word()); }
    void Skip(std::size_t bytes) { at_ += bytes; }
    void AlignToDword() { at_ = (at_ + 3) & ~std::size_t(3); }
    std::size_t Offset() const { return at_; }

    // A NUL-terminated UTF-16 text, as Latin-1 ('?' for what Latin-1 lacks).
    std::string Text() { return TextFrom(Word()); }

    // A name or an ordinal (sz_Or_Ord): an ordinal gives its number and an empty text.
    std::string NameOrOrdinal(WORD& ordinal) {
        ordinal = 0;
        WORD first = Word();
        if (first == OrdinalMarker) {
            ordinal = Word();
            return {};
        }
        return TextFrom(first);
    }

  private:
    std::string TextFrom(WORD unit) {
        std::string text;
        for (; unit != 0; unit = Word()) {
            text += static_cast<char>(unit < 0x100 ? unit : '?');
        }
        return text;
    }

    const BYTE* base_;
    std::size_t at_;
};

std::string ClassName(WORD atom, const std::string& name) {
    for (std::size_t i = 0; i < sizeof PredefinedClasses / sizeof *PredefinedClasses; ++i) {
        if (atom == FirstClassAtom + i || hostmodel::SameIgnoringCase(name, PredefinedClasses[i])) {
            return PredefinedClasses[i];
        }
    }
    return atom ? "#" + std::to_string(atom) : name;
}

host::Control ReadItem(Reader& in) {
    host::Control control{};
    in.AlignToDword();
    control.style = in.Dword();
    control.exStyle = in.Dword();
    control.x = in.Short();
    control.y = in.Short();
    control.cx = in.Short();
    control.cy = in.Short();
    control.id = in.Word();
    WORD atom = 0;
    std::string name = in.NameOrOrdinal(atom);
    control.className = ClassName(atom, name);
    WORD titleOrdinal = 0;
    control.text = in.NameOrOrdinal(titleOrdinal);
    if (titleOrdinal) {
        control.text = "#" + std::to_string(titleOrdinal);
    }
    // Creation data: its size word counts itself.
    WORD extra = in.Word();
    in.Skip(extra ? extra - 2 : 0);
    return control;
}

} // namespace

namespace hostmodel {

host::DialogInfo ParseTemplate(const BYTE* bytes) {
    host::DialogInfo info{};
    Reader in(bytes);
    if (in.Word() == 1 && in.Word() == OrdinalMarker) {
        Problem("an extended dialog template (DLGTEMPLATEEX), which the model does not read");
        return info;
    }
    in = Reader(bytes);
    info.style = in.Dword();
    info.exStyle = in.Dword();
    WORD items = in.Word();
    info.x = in.Short();
    info.y = in.Short();
    info.cx = in.Short();
    info.cy = in.Short();
    WORD ordinal = 0;
    in.NameOrOrdinal(ordinal); // menu
    in.NameOrOrdinal(ordinal); // window class
    info.caption = in.Text();
    if (info.style & DS_SETFONT) {
        info.pointSize = in.Word();
        info.font = in.Text();
    }
    for (WORD i = 0; i < items; ++i) {
        info.controls.push_back(ReadItem(in));
    }
    return info;
}

} // namespace hostmodel

namespace host {

DialogInfo DescribeTemplate(LPCDLGTEMPLATEA dialogTemplate) {
    return hostmodel::ParseTemplate(reinterpret_cast<const BYTE*>(dialogTemplate));
}

// Walks the .res file: each resource is a header (data size, header size, type,
// name, ...) followed by its data, both padded to a multiple of 4 bytes.
LPCDLGTEMPLATEA ProgramDialogTemplate(int id) {
    std::size_t offset = 0;
    while (offset + 8 <= HostProgramResourcesSize) {
        Reader in(HostProgramResources, offset);
        DWORD dataSize = in.Dword();
        DWORD headerSize = in.Dword();
        WORD type = 0, name = 0;
        in.NameOrOrdinal(type);
        in.NameOrOrdinal(name);
        if (type == DialogResourceType && name == id) {
            return reinterpret_cast<LPCDLGTEMPLATEA>(HostProgramResources + offset + headerSize);
        }
        offset = (offset + headerSize + dataSize + 3) & ~std::size_t(3);
    }
    return nullptr;
}

} // namespace host
