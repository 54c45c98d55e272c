// SPDX-License-Identifier: BSD-2-Clause
// The main dialog's tooltips: one tooltip control, owned by the main dialog, that
// shows a one-line description while the pointer rests over a described control.
#pragma once

#include "platform.h"

struct TooltipRow {
    int controlId;
    const char* text;
};

// The described controls of the main dialog in the order of registration, ended by a
// row without text. Controls..., Heap Size and its label have no tip. Exported as data
// so that the tests can walk it.
extern const TooltipRow TooltipTable[];

// Creates the tooltip control and registers every described control; without the
// tooltip control the dialog simply has no tips.
void CreateTooltips(HWND mainDialog);
