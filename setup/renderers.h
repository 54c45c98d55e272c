// Rendering plug-ins: the interface between the setup program and the plug-in
// DLLs, and the discovery that lists them in the main dialog's DLL list.
//
// This header is also the one plug-in authors build against.
//
// The export
// ----------
// A rendering plug-in is a DLL in the game's folder that exports, under the plain
// name "GorgeAPI" (undecorated also on 32-bit Windows: link with a .def file or
// the linker's kill-at option),
//
//     extern "C" __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query,
//                                                          INT_PTR reserved);
//
// a stdcall function (WINAPI; on 32-bit Windows it removes its two 4-byte
// arguments from the stack). The setup program calls it at most once per run:
// `query` points to a block with `size` and `version` set and `cleanup` and `info`
// zero; `reserved` is always 0. Returning 0 accepts: the plug-in has set `info`
// (and `cleanup` if it wants to be told before it is unloaded). Any other result
// declines; the plug-in is then not listed, but a `cleanup` it set still runs
// before its library is unloaded.
//
// Lifetimes
// ---------
// - The RendererQuery block stays at the same address from the call until the
//   plug-in is released, so a plug-in may keep its address.
// - RendererInfo, the option table and every text they point to live in the
//   plug-in's own memory and must stay valid while its library is loaded: the
//   setup program reads them whenever the user opens Advanced Settings.
// - `cleanup` is called once, without arguments, while the library is still
//   loaded, just before the setup program unloads it (when its main dialog closes,
//   or at once after a plug-in declined).
//
// The blocks
// ----------
// On 32-bit Windows every field is 4 bytes wide: the query and each option entry
// take 16 bytes. On 64-bit Windows the fields that hold an address (or may hold
// one: `defaultValue`, and the unread second word of an option) are 8 bytes wide
// at 8-aligned offsets, the others stay 4 bytes; `size` then holds 24, the query's
// size there.
//
//   RendererQuery          32-bit     64-bit
//     size                  0 (4)      0 (4)    set by the setup program
//     version               4 (4)      4 (4)    RendererQueryVersion
//     cleanup               8 (4)      8 (8)    set by the plug-in, or 0
//     info                 12 (4)     16 (8)    set by an accepting plug-in
//                          16 bytes   24 bytes
//
//   RendererInfo           32-bit     64-bit
//     reserved[0], [1]      0, 4       0, 4     not read by the setup program
//     options               8 (4)      8 (8)    address of the option table
//     (anything after the options field is not read)
//
//   RendererOption         32-bit     64-bit
//     name                  0 (4)      0 (8)    label and registry value name; 0 ends the table
//     reserved              4 (4)      8 (8)    not read by the setup program
//     defaultValue          8 (4)     16 (8)    string: address of the default text;
//                                               integer: the signed 32-bit default (64-bit:
//                                               the field's low 32 bits)
//     isString             12 (4)     24 (4)    non-zero: REG_SZ text; zero: REG_DWORD number
//                          16 bytes   32 bytes
//
// What the plug-in's data should keep to: a `name` of at most 49 characters (the
// dialog's text limit) and a string default of at most 255 characters (the edit
// field's buffer; a longer one is shown and saved cut to 255). A plug-in whose
// `info` or `options` is 0 is listed as one without options.
//
// The options of a plug-in are kept under HKEY_CURRENT_USER in
// "Software\Kettlewing\Varnix\<file name less its last four characters>.dll",
// one value per option, named by the option's `name`.
#ifndef VARNIX_SETUP_RENDERERS_H
#define VARNIX_SETUP_RENDERERS_H

#include "platform.h"

#include <cstddef>

// ---- The plug-in interface ---------------------------------------------------------

struct RendererOption {
    const char* name;
    INT_PTR reserved;
    INT_PTR defaultValue;
    DWORD isString;
};

struct RendererInfo {
    DWORD reserved[2];
    const RendererOption* options;
};

typedef void(WINAPI* RendererCleanup)(void);

struct RendererQuery {
    DWORD size;
    DWORD version;
    RendererCleanup cleanup;
    const RendererInfo* info;
};

typedef int(WINAPI* RendererApi)(RendererQuery* query, INT_PTR reserved);

constexpr char RendererApiName[] = "GorgeAPI";
constexpr DWORD RendererQueryVersion = 0x00020000;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(RendererQuery) == 16 && offsetof(RendererQuery, cleanup) == 8 &&
                  offsetof(RendererQuery, info) == 12,
              "32-bit query layout");
static_assert(offsetof(RendererInfo, options) == 8, "32-bit info layout");
static_assert(sizeof(RendererOption) == 16 && offsetof(RendererOption, defaultValue) == 8 &&
                  offsetof(RendererOption, isString) == 12,
              "32-bit option layout");
#else
static_assert(sizeof(void*) == 8, "wider addresses are 64-bit");
static_assert(sizeof(RendererQuery) == 24 && offsetof(RendererQuery, cleanup) == 8 &&
                  offsetof(RendererQuery, info) == 16,
              "64-bit query layout");
static_assert(offsetof(RendererInfo, options) == 8, "64-bit info layout");
static_assert(sizeof(RendererOption) == 32 && offsetof(RendererOption, reserved) == 8 &&
                  offsetof(RendererOption, defaultValue) == 16 &&
                  offsetof(RendererOption, isString) == 24,
              "64-bit option layout");
#endif

// ---- The setup program's side ------------------------------------------------------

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
// Releases the entry of every item of the main dialog's DLL list and zeroes the
// item data, so a second call releases nothing.
void ReleaseAllRenderers(HWND mainDialog);

// ---- The plug-in's options ---------------------------------------------------------

// The registry key path of a plug-in's options is built in a buffer of this size.
constexpr int RendererKeyPathSize = 256;

// Writes the key path of the plug-in whose entry name is the first nameLength bytes
// of name. Returns false when the path would not fit; such a plug-in is not listed.
bool FormatRendererKeyPath(char (&path)[RendererKeyPathSize], const char* name,
                           std::size_t nameLength);

#endif
