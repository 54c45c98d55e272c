// SPDX-License-Identifier: BSD-2-Clause
// Discovery and release of the rendering plug-ins listed in the DLL combo box.
#include "renderers.h"

#include "resource.h"
#include "settings.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char RendererPattern[] = "*.dll";
constexpr std::size_t ExtensionLength = 4; // the last four characters, ".dll" in any case

// The entry's name is the file name less its last four characters, whatever they
// are. A name too long for the plug-in's registry key is refused before anything
// is allocated or loaded.
char* CopyRendererName(const char* fileName) {
    std::size_t length = std::strlen(fileName);
    char path[RendererKeyPathSize];
    if (length < ExtensionLength ||
        !FormatRendererKeyPath(path, fileName, length - ExtensionLength)) {
        return nullptr;
    }
    std::size_t nameLength = length - ExtensionLength;
    char* name = new char[nameLength + 1];
    std::memcpy(name, fileName, nameLength);
    name[nameLength] = '\0';
    return name;
}

// An export's address has the generic type; "GorgeAPI" has the interface's. The
// detour through void(*)() is the cast the compiler accepts between the two.
RendererApi AsRendererApi(FARPROC address) {
    return reinterpret_cast<RendererApi>(reinterpret_cast<void (*)()>(address));
}

// The file found in the current directory is the one meant. A bare name would be
// searched for in the program's own folder and the system's folders first, so a
// plug-in named like a library there would never be the one loaded.
HMODULE LoadFromCurrentDirectory(const char* fileName) {
    char path[MAX_PATH + 2];
    std::snprintf(path, sizeof path, ".\\%s", fileName);
    return LoadLibraryA(path);
}

// Loads the library, finds its export and asks it. True when it accepted; the
// entry then holds everything ReleaseRenderer needs, whatever the outcome.
bool QueryRenderer(RendererEntry* entry, const char* fileName) {
    entry->module = LoadFromCurrentDirectory(fileName);
    if (!entry->module) {
        return false;
    }
    entry->api = AsRendererApi(GetProcAddress(entry->module, VARNIX_PLUGIN_API_NAME));
    if (!entry->api) {
        return false;
    }
    entry->query.size = sizeof(RendererQuery);
    entry->query.version = VARNIX_PLUGIN_QUERY_VERSION;
    return entry->api(&entry->query, 0) == 0;
}

void SetListedRenderer(HWND combo, LRESULT item, RendererEntry* entry) {
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(entry));
}

void ListRenderer(HWND combo, RendererEntry* entry) {
    LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
    SetListedRenderer(combo, item, entry);
}

// Frees the name, calls the cleanup, unloads the library and frees the template,
// in that order.
void ReleaseRenderer(RendererEntry* entry) {
    delete[] entry->name;
    if (entry->query.cleanup) {
        entry->query.cleanup();
    }
    if (entry->module) {
        FreeLibrary(entry->module);
    }
    if (entry->optionsTemplate) {
        GlobalFree(entry->optionsTemplate);
    }
    delete entry;
}

// Loads, queries and lists one file, or releases it at once.
void ProbeRenderer(HWND combo, const char* fileName) {
    char* name = CopyRendererName(fileName);
    if (!name) {
        return;
    }
    RendererEntry* entry = new RendererEntry{};
    entry->name = name;
    if (QueryRenderer(entry, fileName)) {
        ListRenderer(combo, entry);
    } else {
        ReleaseRenderer(entry);
    }
}

} // namespace

void FindRenderers(HWND combo) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(RendererPattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        ProbeRenderer(combo, found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool FormatRendererKeyPath(char (&path)[RendererKeyPathSize], const char* name,
                           std::size_t nameLength) {
    int length = std::snprintf(path, sizeof path, "%s\\%.*s.dll", MainKeyPath,
                               static_cast<int>(nameLength), name);
    return length >= 0 && length < RendererKeyPathSize;
}

RendererEntry* ListedRenderer(HWND combo, LRESULT item) {
    return reinterpret_cast<RendererEntry*>(
        SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
}

RendererEntry* SelectedRenderer(HWND combo) {
    LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? nullptr : ListedRenderer(combo, selected);
}

void ReleaseAllRenderers(HWND mainDialog) {
    HWND combo = GetDlgItem(mainDialog, IDC_DLL);
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT item = 0; item < count; ++item) {
        RendererEntry* entry = ListedRenderer(combo, item);
        if (entry) {
            ReleaseRenderer(entry);
            SetListedRenderer(combo, item, nullptr);
        }
    }
}
