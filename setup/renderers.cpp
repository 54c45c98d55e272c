#include "renderers.h"

void FindRenderers(HWND) {}
void ReleaseAllRenderers(HWND) {}
