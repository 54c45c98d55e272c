#include "tooltips.h"

void CreateTooltips(HWND) {}
