// SPDX-License-Identifier: BSD-2-Clause
// A real WAD through both programs: compressed, checked against the original, restored
// and checked again. Slow, so it runs once, on the optimised build (label "slow").
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

class LumpressThenUnlumpress : public InTemporaryDirectory {};

TEST_F(LumpressThenUnlumpress, RealWadSurvivesTheRoundTrip) {
    const std::string wad = std::string(REAL_WAD_DIRECTORY) + "/freedm.wad";
    if (!FileExists(wad)) {
        GTEST_SKIP() << wad << " is not installed";
    }
    ASSERT_EQ(RunLumpressCapturing({wad, "archive"}).status, 0);
    const RunResult check = RunUnlumpressCapturing({"-verify", "archive.WAD", wad});
    EXPECT_EQ(check.status, 0) << check.output;
    ASSERT_EQ(RunUnlumpressCapturing({"archive.WAD", "restored.WAD"}).status, 0);
    const RunResult checkRestored =
        RunUnlumpressCapturing({"-verify", "archive.WAD", "restored.WAD"});
    EXPECT_EQ(checkRestored.status, 0) << checkRestored.output;
}

} // namespace
