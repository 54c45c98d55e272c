// Each test of the bindings starts from an empty host and the built-in bindings,
// whatever an earlier test loaded or picked: the model is program-wide.
#ifndef VARNIX_TESTS_SETUP_BINDINGS_FIXTURE_H
#define VARNIX_TESTS_SETUP_BINDINGS_FIXTURE_H

#include "host_fixture.h"

#include "bindings.h"
#include "host.h"

// use, fire, up, down, left, right, run, strafe, strafeleft, straferight, autorun
inline const int DefaultKeyCodes[KeyActionCount] = {32,   0x9D, 0xAD, 0xAF, 0xAC, 0xAE,
                                                    0xB6, 0xB8, 44,   46,   0xBA};

class BindingsTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        for (int k = 0; k < KeyActionCount; ++k)
            KeyBindingTable[k].keyCode = DefaultKeyCodes[k];
        LoadBindings(nullptr);
    }
};

#endif
