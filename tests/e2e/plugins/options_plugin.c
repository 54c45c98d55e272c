/* SPDX-License-Identifier: BSD-2-Clause */
/* Test plug-in that accepts and publishes the options of options_table.h. Written in
 * C, against the plug-in header alone. */
#include "options_table.h"

static const RendererInfo Info = {{0, 0}, OptionsPluginTable};

__declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR reserved) {
    (void)reserved;
    query->info = &Info;
    return 0;
}
