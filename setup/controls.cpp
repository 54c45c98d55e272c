#include "bindings.h"

void RunControlsDialog(HWND) {}
