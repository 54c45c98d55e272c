// SPDX-License-Identifier: BSD-2-Clause
// The fixture of every setup test: a fresh host model per test, and checks that the
// test used it up (no user waiting for a dialog that never opened, no key left open).
#pragma once

#include "host.h"

#include <gtest/gtest.h>

#include <string>

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override { host::Reset(); }
    void TearDown() override {
        EXPECT_EQ(host::PendingUsers(), 0) << "users queued for dialogs that never opened";
        EXPECT_EQ(host::OpenKeyCount(), 0) << "registry keys left open";
    }
};

// What a death test's child leaves on standard error when the program ends through
// ReportFatal with TEXT (no regular-expression characters): the model prints every
// message box there, and this one is captioned "Error" and has no owner.
inline std::string ReportedFatally(const std::string& text) {
    return "MessageBoxA \\[Error\\] no owner, type 0x0: " + text + "\n";
}
