/* Test plug-in that accepts and publishes integer options, one with a negative
 * default, and string options. Written in C, against the plug-in header alone. */
#include "varnix_plugin.h"

static const RendererOption Options[] = {
    {"Gamma", 0, -3, 0},
    {"Detail", 0, 2, 0},
    {"Title", 0, (INT_PTR) "Varnix", 1},
    {"Palette", 0, (INT_PTR) "default", 1},
    {NULL, 0, 0, 0},
};

static const RendererInfo Info = {{0, 0}, Options};

__declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR reserved) {
    (void)reserved;
    query->info = &Info;
    return 0;
}
