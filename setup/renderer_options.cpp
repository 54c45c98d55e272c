#include "renderers.h"

void ShowRendererOptions(HWND) {}
