// The main dialog's tooltips: one tooltip control, owned by the main dialog, that
// shows a one-line description while the pointer rests over a described control.
#ifndef VARNIX_SETUP_TOOLTIPS_H
#define VARNIX_SETUP_TOOLTIPS_H

#include "platform.h"

// Creates the tooltip control and registers every described control; without the
// tooltip control the dialog simply has no tips.
void CreateTooltips(HWND mainDialog);

#endif
