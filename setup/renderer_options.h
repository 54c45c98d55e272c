// SPDX-License-Identifier: BSD-2-Clause
// The Advanced Settings dialog: one label and edit field per option of the rendering
// plug-in selected in the main dialog, kept in the plug-in's own registry key.
#pragma once

#include "platform.h"

// The Advanced... button: runs the options dialog of the selected plug-in; does
// nothing when none is selected.
void RunRendererOptionsDialog(HWND mainDialog);
