// SPDX-License-Identifier: BSD-2-Clause
// The native side of the shared cases: they run against our model.
#include "calls_check.h"
#include "host.h"

namespace calls {

const char* const RunsOn = "model";

void ResetState() {
    host::Reset();
}

void Click(HWND dialog, int id) {
    host::Click(dialog, id);
}

void Type(HWND dialog, int id, const char* text) {
    host::Type(dialog, id, text);
}

void AddFile(const char* name) {
    host::AddFile(name);
}

} // namespace calls
