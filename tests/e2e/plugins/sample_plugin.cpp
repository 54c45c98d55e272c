// A sample rendering plug-in for the demo folder: what a plug-in author starts
// from. It accepts the query and publishes a few options of both kinds; the setup
// program shows them in its Advanced Settings dialog and keeps them in the registry.
#include "renderers.h"

namespace {

const RendererOption Options[] = {
    {"Brightness", 0, 0, 0},
    {"Scanlines", 0, 1, 0},
    {"Palette", 0, reinterpret_cast<INT_PTR>("classic"), 1},
    {nullptr, 0, 0, 0},
};

const RendererInfo Info = {{0, 0}, Options};

} // namespace

extern "C" __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR) {
    if (query->version != RendererQueryVersion || query->size < sizeof(RendererQuery)) {
        return 1; // a setup program this plug-in does not know
    }
    query->info = &Info;
    return 0;
}
