// Each test of the bindings starts from an empty host and the built-in bindings,
// whatever an earlier test loaded or picked: the model is program-wide.
#ifndef VARNIX_TESTS_SETUP_BINDINGS_FIXTURE_H
#define VARNIX_TESTS_SETUP_BINDINGS_FIXTURE_H

#include "host_fixture.h"

#include "bindings.h"
#include "host/host.h"

#include <tuple>

class BindingsTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        LoadBindings(nullptr);
    }
};

// Describes the template in a block, read back from its bytes, and frees the block.
inline host::DialogInfo DescribeTemplateBlock(HGLOBAL block) {
    const host::DialogInfo dialog =
        host::DescribeTemplate(static_cast<LPCDLGTEMPLATEA>(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return dialog;
}

// A control's template fields, comparable and printable as one.
using ControlFields = std::tuple<std::string, int, std::string, DWORD, int, int, int, int>;
inline ControlFields FieldsOf(const host::Control& c) {
    return {c.text, c.id, c.className, c.style, c.x, c.y, c.cx, c.cy};
}

#endif
