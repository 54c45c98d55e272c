/* SPDX-License-Identifier: BSD-2-Clause */
/* Varnix rendering plug-ins: the interface between VarnixSetup and a plug-in DLL.
 *
 * This header stands alone: it needs only <windows.h> and <stddef.h>, and a
 * plug-in written in C (C11) or in C++ includes it and nothing else of the
 * setup program.
 *
 * The export
 * ----------
 * A rendering plug-in is a DLL in the game's folder that exports, under the plain
 * name VARNIX_PLUGIN_API_NAME ("GorgeAPI"; undecorated also on 32-bit Windows:
 * link with a .def file or the linker's kill-at option), a function of the type
 * RendererApi:
 *
 *     __declspec(dllexport) int WINAPI GorgeAPI(RendererQuery* query, INT_PTR reserved);
 *
 * (declared extern "C" in C++), a stdcall function (WINAPI; on 32-bit Windows it
 * removes its two 4-byte arguments from the stack). The setup program calls it at
 * most once per run: `query` points to a block with `size` and `version` set and
 * `cleanup` and `info` zero; `reserved` is always 0. Returning 0 accepts: the
 * plug-in has set `info` (and `cleanup` if it wants to be told before it is
 * unloaded). Any other result declines; the plug-in is then not listed, but a
 * `cleanup` it set still runs before its library is unloaded.
 *
 * Lifetimes
 * ---------
 * - The RendererQuery block stays at the same address from the call until the
 *   plug-in is released, so a plug-in may keep its address.
 * - RendererInfo, the option table and every text they point to live in the
 *   plug-in's own memory and must stay valid while its library is loaded: the
 *   setup program reads them whenever the user opens Advanced Settings.
 * - `cleanup` is called once, without arguments, while the library is still
 *   loaded, just before the setup program unloads it (when its main dialog closes,
 *   or at once after a plug-in declined).
 *
 * The blocks
 * ----------
 * On 32-bit Windows every field is 4 bytes wide: the query and each option entry
 * take 16 bytes. On 64-bit Windows the fields that hold an address (or may hold
 * one: `defaultValue`, and the unread second word of an option) are 8 bytes wide
 * at 8-aligned offsets, the others stay 4 bytes; `size` then holds 24, the query's
 * size there.
 *
 *   RendererQuery          32-bit     64-bit
 *     size                  0 (4)      0 (4)    set by the setup program
 *     version               4 (4)      4 (4)    VARNIX_PLUGIN_QUERY_VERSION
 *     cleanup               8 (4)      8 (8)    set by the plug-in, or 0
 *     info                 12 (4)     16 (8)    set by an accepting plug-in
 *                          16 bytes   24 bytes
 *
 *   RendererInfo           32-bit     64-bit
 *     reserved[0], [1]      0, 4       0, 4     not read by the setup program
 *     options               8 (4)      8 (8)    address of the option table
 *     (anything after the options field is not read)
 *
 *   RendererOption         32-bit     64-bit
 *     name                  0 (4)      0 (8)    label and registry value name; 0 ends the table
 *     reserved              4 (4)      8 (8)    not read by the setup program
 *     defaultValue          8 (4)     16 (8)    string: address of the default text;
 *                                               integer: the signed 32-bit default (64-bit:
 *                                               the field's low 32 bits)
 *     isString             12 (4)     24 (4)    non-zero: REG_SZ text; zero: REG_DWORD number
 *                          16 bytes   32 bytes
 *
 * What the plug-in's data should keep to: a `name` of at most 49 characters (the
 * dialog's text limit) and a string default of at most 255 characters (the edit
 * field's buffer; a longer one is shown and saved cut to 255). A plug-in whose
 * `info` or `options` is 0 is listed as one without options.
 *
 * The options of a plug-in are kept under HKEY_CURRENT_USER in
 * "Software\Kettlewing\Varnix\<file name less its last four characters>.dll",
 * one value per option, named by the option's `name`.
 */
#ifndef VARNIX_PLUGIN_H
#define VARNIX_PLUGIN_H

#include <windows.h>

#include <stddef.h>

/* The name under which a plug-in exports its RendererApi function. */
#define VARNIX_PLUGIN_API_NAME "GorgeAPI"
/* The `version` of the query this interface describes. */
#define VARNIX_PLUGIN_QUERY_VERSION 0x00020000

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RendererOption {
    const char* name;
    INT_PTR reserved;
    INT_PTR defaultValue;
    DWORD isString;
} RendererOption;

typedef struct RendererInfo {
    DWORD reserved[2];
    const RendererOption* options;
} RendererInfo;

typedef void(WINAPI* RendererCleanup)(void);

typedef struct RendererQuery {
    DWORD size;
    DWORD version;
    RendererCleanup cleanup;
    const RendererInfo* info;
} RendererQuery;

typedef int(WINAPI* RendererApi)(RendererQuery* query, INT_PTR reserved);

#ifdef __cplusplus
}
#define VARNIX_PLUGIN_LAYOUT(condition, what) static_assert(condition, what)
#else
#define VARNIX_PLUGIN_LAYOUT(condition, what) _Static_assert(condition, what)
#endif

/* The layout tables above, checked wherever this header is compiled. */
#if defined(_WIN32) && !defined(_WIN64)
VARNIX_PLUGIN_LAYOUT(sizeof(RendererQuery) == 16 && offsetof(RendererQuery, cleanup) == 8 &&
                         offsetof(RendererQuery, info) == 12,
                     "32-bit query layout");
VARNIX_PLUGIN_LAYOUT(offsetof(RendererInfo, options) == 8, "32-bit info layout");
VARNIX_PLUGIN_LAYOUT(sizeof(RendererOption) == 16 && offsetof(RendererOption, reserved) == 4 &&
                         offsetof(RendererOption, defaultValue) == 8 &&
                         offsetof(RendererOption, isString) == 12,
                     "32-bit option layout");
#else
VARNIX_PLUGIN_LAYOUT(sizeof(void*) == 8, "wider addresses are 64-bit");
VARNIX_PLUGIN_LAYOUT(sizeof(RendererQuery) == 24 && offsetof(RendererQuery, cleanup) == 8 &&
                         offsetof(RendererQuery, info) == 16,
                     "64-bit query layout");
VARNIX_PLUGIN_LAYOUT(offsetof(RendererInfo, options) == 8, "64-bit info layout");
VARNIX_PLUGIN_LAYOUT(sizeof(RendererOption) == 32 && offsetof(RendererOption, reserved) == 8 &&
                         offsetof(RendererOption, defaultValue) == 16 &&
                         offsetof(RendererOption, isString) == 24,
                     "64-bit option layout");
#endif

#undef VARNIX_PLUGIN_LAYOUT

#endif
