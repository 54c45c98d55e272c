// The dialogs as setup.rc compiles them (the .res bytes the host embeds), against
// the tables of their controls: ids, classes, texts, positions and style bits.
#include "host_fixture.h"
#include "resource.h"

namespace {

struct ExpectedControl {
    int id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
};

const ExpectedControl MainDialogControls[] = {
    {1101, "STATIC", "S&creen Resolution:", 4, 6, 72, 8, 0x50020000},
    {101, "COMBOBOX", "", 80, 4, 48, 48, 0x50230042},
    {103, "BUTTON", "&Fullscreen", 4, 20, 60, 8, 0x50030003},
    {106, "BUTTON", "1&6-bit Sound", 68, 20, 60, 8, 0x50030003},
    {1104, "STATIC", "&DLL:", 4, 34, 20, 8, 0x50020000},
    {104, "COMBOBOX", "", 24, 32, 50, 40, 0x50230003},
    {105, "BUTTON", "&Advanced...", 78, 32, 50, 14, 0x50030000},
    {107, "BUTTON", "&Netgame", 4, 50, 70, 8, 0x50030003},
    {110, "BUTTON", "F&ix Sprites", 4, 62, 70, 8, 0x50010003},
    {109, "BUTTON", "&Controls...", 78, 50, 50, 14, 0x50030000},
    {1111, "STATIC", "&Heap Size", 4, 76, 44, 8, 0x50020000},
    {111, "EDIT", "", 52, 74, 76, 12, 0x50832000},
    {1108, "STATIC", "&Parameters:", 4, 92, 44, 8, 0x50020000},
    {108, "EDIT", "", 52, 90, 76, 12, 0x50830080},
    {1, "BUTTON", "Save+&Run", 132, 4, 50, 14, 0x50030001},
    {102, "BUTTON", "&Save+Exit", 132, 22, 50, 14, 0x50010000},
    {2, "BUTTON", "E&xit", 132, 40, 50, 14, 0x50010000},
    {0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

const ExpectedControl NetgameDialogControls[] = {
    {0, "STATIC", "&Player", 4, 6, 28, 8, 0x50020000},
    {205, "EDIT", "", 32, 4, 16, 12, 0x50832000},
    {0, "STATIC", "P&layers", 4, 22, 28, 8, 0x50020000},
    {200, "EDIT", "", 32, 20, 16, 12, 0x50832000},
    {0, "STATIC", "P&ort:", 52, 6, 56, 8, 0x50020000},
    {109, "EDIT", "", 52, 20, 56, 12, 0x50832000},
    {0, "STATIC", "Node &1", 4, 38, 28, 8, 0x50020000},
    {220, "EDIT", "", 32, 36, 76, 12, 0x50830080},
    {0, "STATIC", "Node &2", 4, 54, 28, 8, 0x50020000},
    {221, "EDIT", "", 32, 52, 76, 12, 0x50810080},
    {0, "STATIC", "Node &3", 4, 70, 28, 8, 0x50020000},
    {222, "EDIT", "", 32, 68, 76, 12, 0x50810080},
    {0, "STATIC", "Node &4", 4, 86, 28, 8, 0x50020000},
    {223, "EDIT", "", 32, 84, 76, 12, 0x50810080},
    {0, "STATIC", "Node &5", 4, 102, 28, 8, 0x50020000},
    {224, "EDIT", "", 32, 100, 76, 12, 0x50810080},
    {0, "STATIC", "Node &6", 4, 118, 28, 8, 0x50020000},
    {225, "EDIT", "", 32, 116, 76, 12, 0x50810080},
    {0, "STATIC", "Node &7", 4, 134, 28, 8, 0x50020000},
    {226, "EDIT", "", 32, 132, 76, 12, 0x50810080},
    {201, "BUTTON", "&Drone", 4, 148, 50, 8, 0x50030003},
    {202, "BUTTON", "&Back", 58, 148, 50, 8, 0x50010003},
    {203, "BUTTON", "&Left", 4, 160, 50, 8, 0x50010003},
    {204, "BUTTON", "&Right", 58, 160, 50, 8, 0x50010003},
    {206, "BUTTON", "&Co-operative", 4, 172, 54, 8, 0x50030009},
    {207, "BUTTON", "&Deathmatch", 58, 172, 54, 8, 0x50000009},
    {208, "BUTTON", "&Deathmatch 2", 4, 184, 58, 8, 0x50000009},
    {1, "BUTTON", "OK", 4, 196, 50, 14, 0x50030001},
    {2, "BUTTON", "Cancel", 58, 196, 50, 14, 0x50010000},
    {0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// The compiled controls, in template (tab) order, against a table ended by a row
// without a class.
void ExpectControls(const host::DialogInfo& dialog, const ExpectedControl* table) {
    std::size_t row = 0;
    for (const ExpectedControl* expected = table; expected->className; ++expected, ++row) {
        ASSERT_LT(row, dialog.controls.size());
        const host::Control& control = dialog.controls[row];
        EXPECT_EQ(control.id, expected->id) << "row " << row;
        EXPECT_EQ(control.className, expected->className) << expected->id;
        EXPECT_EQ(control.text, expected->text) << expected->id;
        EXPECT_EQ(control.x, expected->x) << expected->id;
        EXPECT_EQ(control.y, expected->y) << expected->id;
        EXPECT_EQ(control.cx, expected->cx) << expected->id;
        EXPECT_EQ(control.cy, expected->cy) << expected->id;
        EXPECT_EQ(control.style, expected->style) << std::hex << expected->id;
        EXPECT_EQ(control.exStyle, 0u) << expected->id;
    }
    EXPECT_EQ(dialog.controls.size(), row);
}

// A compiled dialog resource: its header and, row by row, its controls.
struct ExpectedDialog {
    int id;
    DWORD style;
    int x, y, cx, cy;
    const char* caption;
    const ExpectedControl* controls;
};

void ExpectCompiledDialog(const ExpectedDialog& expected) {
    LPCDLGTEMPLATEA compiled = host::ProgramDialogTemplate(expected.id);
    ASSERT_NE(compiled, nullptr) << expected.caption;
    host::DialogInfo dialog = host::DescribeTemplate(compiled);
    EXPECT_EQ(dialog.style, expected.style);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.x, expected.x);
    EXPECT_EQ(dialog.y, expected.y);
    EXPECT_EQ(dialog.cx, expected.cx);
    EXPECT_EQ(dialog.cy, expected.cy);
    EXPECT_EQ(dialog.caption, expected.caption);
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, "MS Shell Dlg");
    ExpectControls(dialog, expected.controls);
}

using ResourcesTest = HostTest;

TEST_F(ResourcesTest, TheMainDialogIsCompiledAsItsTableSays) {
    ExpectCompiledDialog(
        {IDD_MAIN, 0x90C80040u, 64, 64, 186, 106, "Varnix Setup", MainDialogControls});
}

// A modal frame and no system menu.
TEST_F(ResourcesTest, TheNetgameDialogIsCompiledAsItsTableSays) {
    ExpectCompiledDialog(
        {IDD_NETGAME, 0x90C000C0u, 20, 0, 112, 214, "Netgame Settings", NetgameDialogControls});
}

} // namespace
