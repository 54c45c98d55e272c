// SPDX-License-Identifier: BSD-2-Clause
// Rendering plug-ins, the setup program's side: the entry that keeps a listed
// plug-in, its discovery and release, and the registry key of its options.
// The interface itself, the one plug-in authors build against, is
// sdk/varnix_plugin.h.
#pragma once

#include "platform.h"
#include "varnix_plugin.h"

#include <cstddef>

// One listed plug-in: the item data of its DLL list item from its probe until the
// main dialog is destroyed. Owns its name, its library and its options template.
struct RendererEntry {
    char* name;              // the file name less its last four characters
    HMODULE module;          // the loaded library
    RendererApi api;         // its "GorgeAPI" export
    RendererQuery query;     // the block handed to the plug-in; stays in place
    HGLOBAL optionsTemplate; // Advanced Settings template, built on first use, or null
};

// Lists every "*.dll" of the current directory that loads, exports "GorgeAPI" and
// accepts, in enumeration order, in the DLL combo box.
void FindRenderers(HWND combo);
// The entry of a DLL list item, or null once it was released.
RendererEntry* ListedRenderer(HWND combo, LRESULT item);
// The entry of the DLL list's selected item, or null when none is selected.
RendererEntry* SelectedRenderer(HWND combo);
// Releases the entry of every item of the main dialog's DLL list and zeroes the
// item data, so a second call releases nothing.
void ReleaseAllRenderers(HWND mainDialog);

// The registry key of a plug-in's options: its path is built in a buffer of this size.
constexpr int RendererKeyPathSize = 256;

// Writes the key path of the plug-in whose entry name is the first nameLength bytes
// of name. Returns false when the path would not fit; such a plug-in is not listed.
bool FormatRendererKeyPath(char (&path)[RendererKeyPathSize], const char* name,
                           std::size_t nameLength);
