// SPDX-License-Identifier: BSD-2-Clause
// Makes every misuse the host detects (see host::SetProblemHandler) fail the test
// that caused it, instead of aborting the test program.
#include "host.h"

#include <gtest/gtest.h>

namespace {

class HostEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        host::SetProblemHandler([](const std::string& problem) { ADD_FAILURE() << problem; });
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace
