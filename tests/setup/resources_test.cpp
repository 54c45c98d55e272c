// The main dialog as setup.rc compiles it (the .res bytes the host embeds), against
// the table of its controls: ids, classes, texts, positions and style bits.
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

using ResourcesTest = HostTest;

TEST_F(ResourcesTest, TheMainDialogIsCompiledAsItsTableSays) {
    LPCDLGTEMPLATEA compiled = host::ProgramDialogTemplate(IDD_MAIN);
    ASSERT_NE(compiled, nullptr);
    host::DialogInfo dialog = host::DescribeTemplate(compiled);
    EXPECT_FALSE(dialog.extended);
    EXPECT_EQ(dialog.style, 0x90C80040u);
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.x, 64);
    EXPECT_EQ(dialog.y, 64);
    EXPECT_EQ(dialog.cx, 186);
    EXPECT_EQ(dialog.cy, 106);
    EXPECT_EQ(dialog.caption, "Varnix Setup");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, "MS Shell Dlg");

    std::size_t row = 0;
    for (const ExpectedControl* expected = MainDialogControls; expected->className;
         ++expected, ++row) {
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

} // namespace
