// SPDX-License-Identifier: BSD-2-Clause
// The main dialog's tooltips, seen through what the tooltip control was given.
#include "host_fixture.h"
#include "main_dialog.h"
#include "resource.h"
#include "tooltips.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class MainDialogTooltips : public HostTest {
  protected:
    // Runs the main dialog, keeps its handle and the ids of its controls, and leaves
    // it with Exit.
    void RunMainDialog() {
        host::QueueUser([this](HWND dialog) {
            mainDialog = dialog;
            for (const host::Control& control : host::Describe(dialog).controls) {
                controlIds.insert(control.id);
            }
            host::Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(SetupMain(nullptr), 0);
        ASSERT_NE(mainDialog, nullptr);
    }

    HWND mainDialog = nullptr;
    std::set<int> controlIds;
};

// The registration record without its trailing lParam: the pointers make it 40 bytes
// on 32-bit Windows and 56 on 64-bit.
constexpr UINT ToolInfoFormSize = sizeof(void*) == 4 ? 40 : 56;

TEST_F(MainDialogTooltips, EveryRowIsRegisteredInOrderForAControlOfTheDialog) {
    RunMainDialog();

    const std::vector<host::Tooltip> tips = host::Tooltips();
    size_t count = 0;
    for (const TooltipRow* row = TooltipTable; row->text; ++row, ++count) {
        ASSERT_LT(count, tips.size());
        const host::Tooltip& tip = tips[count];
        EXPECT_EQ(controlIds.count(row->controlId), 1u) << "no control " << row->controlId;
        // The model names the tool by its window's id: 0 for a window that is no control.
        EXPECT_EQ(tip.controlId, row->controlId) << "tip " << count;
        EXPECT_EQ(tip.text, row->text) << "tip " << count;
        EXPECT_EQ(tip.tooltipWindow, tips[0].tooltipWindow) << "tip " << count;
        EXPECT_EQ(tip.owner, mainDialog);
        EXPECT_EQ(tip.flags, 0x11u); // the control's whole window, watched by the tooltip
        EXPECT_EQ(tip.infoSize, ToolInfoFormSize);
    }
    EXPECT_EQ(tips.size(), count);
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
    RunMainDialog();
    EXPECT_TRUE(host::Tooltips().empty());
}

} // namespace
