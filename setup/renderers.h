// Rendering plug-ins: discovery of the DLLs of the current directory that export
// "GorgeAPI" and accept the setup program's query, and the blocks they exchange.
// The full plug-in interface is documented here, for plug-in authors too.
#ifndef VARNIX_SETUP_RENDERERS_H
#define VARNIX_SETUP_RENDERERS_H

#include "platform.h"

struct RendererQuery;
struct RendererEntry {
    char* name; // the file name less its last four characters, owned
    // (the remaining fields are laid down with plug-in discovery)
};

void FindRenderers(HWND combo);
void ReleaseAllRenderers(HWND mainDialog);
void ShowRendererOptions(HWND mainDialog);

#endif
