// SPDX-License-Identifier: BSD-2-Clause
// Each test of the bindings starts from an empty host and the built-in bindings,
// whatever an earlier test loaded or picked: the model is program-wide.
#pragma once

#include "host_fixture.h"

#include "bindings.h"
#include "host.h"

class BindingsTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        LoadBindings(nullptr);
    }
};
