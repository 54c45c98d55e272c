// SPDX-License-Identifier: BSD-2-Clause
// The golden layouts of tests/golden/: each dialog as it opens, one line per window,
// kept once and read both here and by the Wine end-to-end scenarios. A line is
//   ID CLASS STYLE X Y CX CY "TEXT"
// with the dialog itself first (id "dialog", class "#32770", its caption), then its
// controls in tab order; positions and sizes in dialog units, texts as shown.
#pragma once

#include "host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace golden {

// The lines of tests/golden/NAME.layout; blank lines and "#" comments left out.
inline std::vector<std::string> ReadLayout(const std::string& name) {
    const std::string path = std::string(VARNIX_GOLDEN_DIR) + "/" + name + ".layout";
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The model names the predefined classes in capitals; the files spell them as the
// platform reports a live window's class.
inline std::string PlatformClassName(const std::string& className) {
    static const char* const Spellings[][2] = {
        {"BUTTON", "Button"}, {"EDIT", "Edit"}, {"STATIC", "Static"}, {"COMBOBOX", "ComboBox"}};
    for (const auto& spelling : Spellings) {
        if (className == spelling[0]) {
            return spelling[1];
        }
    }
    return className;
}

inline std::string LayoutLine(const std::string& id, const std::string& className, DWORD style,
                              int x, int y, int cx, int cy, const std::string& text) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " 0x%08lx %d %d %d %d \"",
                  static_cast<unsigned long>(style), x, y, cx, cy);
    return id + " " + className + numbers + text + "\"";
}

// A live dialog of the model as the lines of a golden file.
inline std::vector<std::string> LayoutOf(const host::DialogInfo& dialog) {
    std::vector<std::string> lines = {LayoutLine("dialog", "#32770", dialog.style, dialog.x,
                                                 dialog.y, dialog.cx, dialog.cy, dialog.caption)};
    for (const host::Control& control : dialog.controls) {
        lines.push_back(LayoutLine(std::to_string(control.id), PlatformClassName(control.className),
                                   control.style, control.x, control.y, control.cx, control.cy,
                                   control.text));
    }
    return lines;
}

// The dialog matches tests/golden/NAME.layout line by line (window 0 is the dialog).
inline void ExpectLayout(const host::DialogInfo& dialog, const std::string& name) {
    const std::vector<std::string> expected = ReadLayout(name);
    const std::vector<std::string> shown = LayoutOf(dialog);
    for (size_t line = 0; line < expected.size() && line < shown.size(); ++line) {
        EXPECT_EQ(shown[line], expected[line]) << name << ".layout, window " << line;
    }
    EXPECT_EQ(shown.size(), expected.size()) << name << ".layout: lines";
}

} // namespace golden
