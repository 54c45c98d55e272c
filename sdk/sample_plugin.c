/* SPDX-License-Identifier: BSD-2-Clause */
/* A sample rendering plug-in: what a plug-in author starts from. It accepts the
 * query of a setup program it knows and publishes a few options of both kinds;
 * the setup program shows them in its Advanced Settings dialog and keeps them in
 * the registry. Plain C; build it as a DLL that exports "GorgeAPI" undecorated
 * (with mingw-w64: -shared -Wl,--kill-at). */
#include "varnix_plugin.h"

static const RendererOption Options[] = {
    {"Brightness", 0, 0, 0},
    {"Scanlines", 0, 1, 0},
    {"Palette", 0, (INT_PTR) "classic", 1},
    {NULL, 0, 0, 0},
};

static const RendererInfo Info = {{0, 0}, Options};

__declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR reserved) {
    (void)reserved; /* always 0 */
    if (query->version != VARNIX_PLUGIN_QUERY_VERSION || query->size < sizeof(RendererQuery)) {
        return 1; /* a setup program this plug-in does not know */
    }
    query->info = &Info;
    return 0;
}
