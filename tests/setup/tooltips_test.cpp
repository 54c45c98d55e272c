// The main dialog's tooltips, seen through what the tooltip control was given.
#include "host_fixture.h"
#include "launch.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

class MainDialogTooltips : public HostTest {
  protected:
    // Opens the main dialog, keeps its handle and leaves it with Exit.
    void OpenMainDialog() {
        host::QueueUser([this](HWND dialog) {
            mainDialog = dialog;
            host::Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(SetupMain(nullptr), 0);
        ASSERT_NE(mainDialog, nullptr);
    }

    HWND mainDialog = nullptr;
};

TEST_F(MainDialogTooltips, RegisterFourteenControlsInOrderWithOneTooltipControl) {
    OpenMainDialog();

    const std::pair<int, std::string> expected[] = {
        {101, "Screen Resolution or Window size"},
        {1101, "Screen Resolution or Window size"},
        {103, "Fullscreen or Windowed"},
        {110, "Sprites-in-a-PWAD fix"},
        {106, "16 or 8 bit sound"},
        {104, "Rendering DLL"},
        {1104, "Rendering DLL"},
        {105, "Advanced rendering options"},
        {107, "Set network game options"},
        {108, "Additional command line parameters"},
        {1108, "Additional command line parameters"},
        {1, "Save settings and run Varnix"},
        {102, "Save settings and exit"},
        {2, "Exit without saving settings"},
    };
    const std::vector<host::Tooltip> tips = host::Tooltips();
    ASSERT_EQ(tips.size(), std::size(expected));
    for (size_t i = 0; i < tips.size(); ++i) {
        const host::Tooltip& tip = tips[i];
        EXPECT_EQ(std::make_pair(tip.controlId, tip.text), expected[i]) << "tip " << i;
        EXPECT_EQ(tip.tooltipWindow, tips[0].tooltipWindow) << "tip " << i;
        EXPECT_EQ(tip.owner, mainDialog);
        EXPECT_EQ(tip.flags, 0x11u); // the control's whole window, watched by the tooltip
        // The form without the trailing lParam, whatever the pointer size makes it.
        EXPECT_EQ(tip.infoSize, offsetof(TOOLINFOA, lParam));
    }
    EXPECT_NE(tips[0].tooltipWindow, nullptr);

    // Always tips, even while the dialog is not the active window; placed by the control.
    const std::vector<host::CreatedWindow> created = host::CreatedWindows();
    ASSERT_EQ(created.size(), 1u);
    const host::CreatedWindow& window = created[0];
    EXPECT_EQ(window.window, tips[0].tooltipWindow);
    EXPECT_EQ(window.className, "tooltips_class32");
    EXPECT_EQ(window.title, "");
    EXPECT_EQ(window.exStyle, 0u);
    EXPECT_EQ(window.style, 0x01u);
    EXPECT_EQ(std::vector<int>({window.x, window.y, window.width, window.height}),
              std::vector<int>(4, CW_USEDEFAULT));
    EXPECT_EQ(window.parent, mainDialog);
    EXPECT_EQ(window.menu, nullptr);
    EXPECT_EQ(window.param, nullptr);
}

TEST_F(MainDialogTooltips, WithoutATooltipControlTheDialogWorksWithoutTips) {
    host::FailWindowCreation(true);
    OpenMainDialog();
    EXPECT_TRUE(host::Tooltips().empty());
}

} // namespace
