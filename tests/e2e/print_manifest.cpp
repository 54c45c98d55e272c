// SPDX-License-Identifier: BSD-2-Clause
// print-manifest: prints the application manifest embedded in a program, read
// through the system's own resource calls, where the loader finds it. Status 1
// when the program has none.
//
// Usage: print-manifest PROGRAM.exe
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: print-manifest PROGRAM.exe\n", stderr);
        return 1;
    }
    HMODULE program = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = program != nullptr
                      ? FindResourceA(program, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST)
                      : nullptr;
    HGLOBAL loaded = found != nullptr ? LoadResource(program, found) : nullptr;
    const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (text == nullptr) {
        std::fprintf(stderr, "print-manifest: %s has no manifest\n", argv[1]);
        return 1;
    }
    std::fwrite(text, 1, SizeofResource(program, found), stdout);
    return 0;
}
