// Writes dialog template bytes by hand, independently of the program's builder, for
// tests of the host's parser and of the builder itself.
#ifndef VARNIX_TESTS_SETUP_TEMPLATE_WRITER_H
#define VARNIX_TESTS_SETUP_TEMPLATE_WRITER_H

#include "host/win32.h"

#include <string>
#include <vector>

class TemplateWriter {
  public:
    void Word(WORD value) {
        bytes.push_back(static_cast<BYTE>(value));
        bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    void Dword(DWORD value) {
        Word(static_cast<WORD>(value));
        Word(static_cast<WORD>(value >> 16));
    }
    void Text(const std::string& text) {
        for (char c : text) {
            Word(static_cast<unsigned char>(c));
        }
        Word(0);
    }
    void Align() {
        while (bytes.size() % 4) {
            bytes.push_back(padding);
        }
    }
    // A plain item with a class atom and no creation data.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
              const std::string& text) {
        Align();
        Dword(style);
        Dword(0);
        for (short v : {x, y, cx, cy}) {
            Word(static_cast<WORD>(v));
        }
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
    }
    LPCDLGTEMPLATEA Get() {
        bytes.resize(bytes.size() + 4, 0);
        return reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data());
    }
    std::vector<BYTE> bytes;
    BYTE padding = 0xEE; // never read: a parser must skip it
};

#endif
