// Reads an in-memory dialog template back from its bytes, so that tests check what
// the builders wrote rather than how they wrote it.
#ifndef VARNIX_TESTS_SETUP_TEMPLATE_READER_H
#define VARNIX_TESTS_SETUP_TEMPLATE_READER_H

#include "platform.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Turns the bytes of a classic dialog template into plain structs that tests can compare and
// print. ReadTemplateBlock locks a global block and hands it to TemplateReader, whose cursor moves
// past the header and then past one item after another. Fixed fields are read at offsets from that
// cursor and texts advance it by their own length, so the parts must be read in the order they lie
// in memory.
struct ReadItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD classAtom;
    std::string text;
};

inline bool operator==(const ReadItem& a, const ReadItem& b) {
    return a.style == b.style && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy &&
           a.id == b.id && a.classAtom == b.classAtom && a.text == b.text;
}

inline std::ostream& operator<<(std::ostream& out, const ReadItem& item) {
    return out << '"' << item.text << "\" id " << item.id << " class " << item.classAtom << " at "
               << item.x << ',' << item.y << " size " << item.cx << 'x' << item.cy << " style "
               << std::hex << item.style << std::dec;
}

struct ReadTemplate {
    DWORD style;
    WORD itemCount;
    short cx, cy;
    std::string caption;
    std::vector<ReadItem> items;
};

class TemplateReader {
  public:
    explicit TemplateReader(const BYTE* bytes) : start(bytes), at(bytes) {}

    ReadTemplate Read() {
        ReadTemplate dialog{};
        dialog.style = Dword(0);
        dialog.itemCount = Word(8);
        dialog.cx = static_cast<short>(Word(14));
        dialog.cy = static_cast<short>(Word(16));
        // The fixed part is 18 bytes, followed by one word each for menu and class. This holds
        // only while both are a single zero word; a name there would shift the caption.
        at += 22;
        dialog.caption = Text();
        // These font fields exist only in a template with DS_SETFONT, so the reader relies on that
        // style.
        at += 2;      // point size
        (void)Text(); // typeface
        for (int i = 0; i < dialog.itemCount; ++i)
            dialog.items.push_back(Item());
        return dialog;
    }

  private:
    // Kept because items are aligned relative to the template's start; the bytes are borrowed and
    // must outlive the reader.
    const BYTE* start;
    const BYTE* at;

    DWORD Dword(int offset) const {
        DWORD value;
        // Copied rather than dereferenced, as the address need not be aligned for the type. The
        // cursor stays where it is.
        std::memcpy(&value, at + offset, sizeof value);
        return value;
    }
    WORD Word(int offset) const {
        WORD value;
        std::memcpy(&value, at + offset, sizeof value);
        return value;
    }
    // UTF-16 text up to its terminator; every text the program writes is ASCII.
    std::string Text() {
        std::string text;
        for (; Word(0) != 0; at += 2)
            text += static_cast<char>(Word(0));
        at += 2;
        return text;
    }
    void Align() {
        // For example, an item after 50 bytes starts at offset 52.
        while ((at - start) % 4 != 0)
            ++at;
    }
    ReadItem Item() {
        Align();
        ReadItem item{};
        item.style = Dword(0);
        item.x = static_cast<short>(Word(8));
        item.y = static_cast<short>(Word(10));
        item.cx = static_cast<short>(Word(12));
        item.cy = static_cast<short>(Word(14));
        item.id = Word(16);
        item.classAtom = Word(20);
        // 18 bytes of fixed fields, the word that marks a class atom, and the atom itself.
        at += 22;
        item.text = Text();
        // Assumes a size of zero, as no creation data is skipped.
        at += 2; // creation data size
        return item;
    }
};

// Reads the template in a block and frees the block.
inline ReadTemplate ReadTemplateBlock(HGLOBAL block) {
    // The result owns copies of its texts, so it stays valid once the block is freed. The caller
    // must not use the block again.
    const ReadTemplate dialog = TemplateReader(static_cast<const BYTE*>(GlobalLock(block))).Read();
    GlobalUnlock(block);
    GlobalFree(block);
    return dialog;
}

#endif
