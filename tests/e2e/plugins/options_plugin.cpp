// Test plug-in that accepts and publishes the options of options_table.h.
#include "options_table.h"

namespace {

const RendererInfo Info = {{0, 0}, OptionsPluginTable};

} // namespace

extern "C" __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR) {
    query->info = &Info;
    return 0;
}
