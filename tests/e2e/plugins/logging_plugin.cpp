// SPDX-License-Identifier: BSD-2-Clause
// Test plug-in whose loading, query, cleanup and unloading the tests can follow in
// "plugins.log". Built twice: one that accepts and one that sets its cleanup and
// then declines (PLUGIN_DECLINES). PLUGIN_NAME prefixes its lines.
#include "plugin_log.h"
#include "varnix_plugin.h"

namespace {

const RendererOption NoOptions[] = {{nullptr, 0, 0, 0}};
const RendererInfo Info = {{0, 0}, NoOptions};

void WINAPI Cleanup() {
    AppendPluginLog(PLUGIN_NAME, "cleanup");
}

} // namespace

extern "C" __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR) {
    AppendPluginLog(PLUGIN_NAME, "query");
    query->cleanup = Cleanup;
#ifdef PLUGIN_DECLINES
    return 1;
#else
    query->info = &Info;
    return 0;
#endif
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        AppendPluginLog(PLUGIN_NAME, "attach");
    } else if (reason == DLL_PROCESS_DETACH) {
        AppendPluginLog(PLUGIN_NAME, "detach");
    }
    return TRUE;
}
