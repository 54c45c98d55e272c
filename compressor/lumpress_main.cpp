// SPDX-License-Identifier: BSD-2-Clause
#include "lumpress.h"

#include "console.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
#if defined(__GLIBC__)
    // Lump buffers are allocated on the threads that compress and freed on the one that
    // writes. glibc gives every thread an arena of its own, and each arena keeps the
    // buffers freed into it for its own thread: with many threads that memory, counted
    // nowhere in the budget of lumps in work, grows past the bound that Lumpress keeps.
    // One arena reuses every freed buffer; its lock is taken twice a lump.
    mallopt(M_ARENA_MAX, 1);
#endif
    return RunLumpress(ProgramArguments(argc, argv), StandardOutput());
}
