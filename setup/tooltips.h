// The main dialog's tooltips.
#ifndef VARNIX_SETUP_TOOLTIPS_H
#define VARNIX_SETUP_TOOLTIPS_H

#include "platform.h"

void CreateTooltips(HWND mainDialog);

#endif
