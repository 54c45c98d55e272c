// SPDX-License-Identifier: BSD-2-Clause
// The dialogs as setup.rc compiles them (the .res bytes the model embeds; it reports
// an extended template as a problem, so each is a classic one): what a
// live dialog does not show of its template. Their layouts are the golden files'
// (layout_test.cpp).
#include "host_fixture.h"
#include "resource.h"

namespace {

using ResourcesTest = HostTest;

TEST_F(ResourcesTest, DialogsAreClassicTemplatesIn8PointMsShellDlgWithoutExtendedStyles) {
    for (int id : {IDD_MAIN, IDD_NETGAME}) {
        LPCDLGTEMPLATEA compiled = host::ProgramDialogTemplate(id);
        ASSERT_NE(compiled, nullptr) << id;
        const host::DialogInfo dialog = host::DescribeTemplate(compiled);
        EXPECT_EQ(dialog.exStyle, 0u) << id;
        EXPECT_EQ(dialog.pointSize, 8) << id;
        EXPECT_EQ(dialog.font, "MS Shell Dlg") << id;
        EXPECT_FALSE(dialog.controls.empty()) << id;
        for (const host::Control& control : dialog.controls) {
            EXPECT_EQ(control.exStyle, 0u) << id << ", control " << control.id;
        }
    }
}

} // namespace
