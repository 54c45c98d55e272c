// Test plug-in that accepts and publishes integer options, one with a negative
// default, and string options.
#include "renderers.h"

namespace {

const RendererOption Options[] = {
    {"Gamma", 0, -3, 0},
    {"Detail", 0, 2, 0},
    {"Title", 0, reinterpret_cast<INT_PTR>("Varnix"), 1},
    {"Palette", 0, reinterpret_cast<INT_PTR>("default"), 1},
    {nullptr, 0, 0, 0},
};

const RendererInfo Info = {{0, 0}, Options};

} // namespace

extern "C" __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR) {
    query->info = &Info;
    return 0;
}
