// SPDX-License-Identifier: BSD-2-Clause
// ReportFatal, the one message the program ever shows.
#include "host_fixture.h"
#include "program.h"

#include <string>

namespace {

using ProgramDeathTest = HostTest;

// Runs ReportFatal in a child process for each case, because it ends the process, and matches the
// exit code and the formatted text.
TEST_F(ProgramDeathTest, ReportFatalShowsItsMessageCaptionedErrorAndExitsWithOne) {
    EXPECT_EXIT(ReportFatal("Unable to allocate memory"), ::testing::ExitedWithCode(1),
                ReportedFatally("Unable to allocate memory"));
    EXPECT_EXIT(ReportFatal("%s %d", "code", 7), ::testing::ExitedWithCode(1),
                ReportedFatally("code 7"));
}

TEST_F(ProgramDeathTest, ReportFatalShowsAtMost1023Characters) {
    std::string longText(2000, 'x');
    // The ": " before and the newline after pin the run of x to exactly 1023.
    EXPECT_EXIT(ReportFatal("%s", longText.c_str()), ::testing::ExitedWithCode(1), ": x{1023}\n");
}

} // namespace
