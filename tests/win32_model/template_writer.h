// SPDX-License-Identifier: BSD-2-Clause
// Writes dialog template bytes by hand, independently of the program's builder, for
// tests of the model's parser, of the builder itself and of the calls on dialogs.
#pragma once

#include <windows.h>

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

// A plain template: header with font, then room for the given number of items,
// which the caller appends.
inline TemplateWriter PlainDialog(WORD items) {
    TemplateWriter w;
    w.Dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    w.Dword(0);
    w.Word(items);
    for (WORD v : {10, 20, 200, 100}) {
        w.Word(v);
    }
    w.Word(0); // menu
    w.Word(0); // class
    w.Text("Test");
    w.Word(8);
    w.Text("MS Shell Dlg");
    return w;
}
