// The Windows side of the shared cases: they run against the real platform (Wine in
// the end-to-end run).
#include "calls_check.h"

namespace calls {

const char* const RunsOn = "windows";

void ResetState() {
    RegDeleteTreeA(HKEY_CURRENT_USER, CasesKey);
}

void Click(HWND dialog, int id) {
    SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0);
}

} // namespace calls
