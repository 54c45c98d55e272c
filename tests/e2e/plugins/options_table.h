// SPDX-License-Identifier: BSD-2-Clause
/* The option table of the test plug-in options.dll: integer options, one with a
 * negative default, and string options. The unit tests publish the same table, so
 * that both show the Advanced Settings dialog of tests/golden/advanced_settings.layout.
 * Written in C, like the plug-in. */
#pragma once

#include "varnix_plugin.h"

static const RendererOption OptionsPluginTable[] = {
    {"Gamma", 0, -3, 0},
    {"Detail", 0, 2, 0},
    {"Title", 0, (INT_PTR) "Varnix", 1},
    {"Palette", 0, (INT_PTR) "default", 1},
    {NULL, 0, 0, 0},
};
