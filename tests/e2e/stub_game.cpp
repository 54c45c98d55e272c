// SPDX-License-Identifier: BSD-2-Clause
// Stands in for the game in the end-to-end tests and the demo folder: it adds
// the exact command line it was started with to varnix-cmdline.txt in its working
// folder, so a test can compare it byte for byte with what the setup program built.
//
// With VARNIX_STUB_LINGER_MS set it then stays alive that long and only afterwards
// creates varnix-finished; a setup program that waited for the game could only end
// after that file exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The log is rewritten beside itself and renamed into place, so that a test that
// sees the file sees every line whole, never a file created but not yet written.
void AppendCommandLine() {
    static const char LogName[] = "varnix-cmdline.txt";
    static const char PartialName[] = "varnix-cmdline.part";
    FILE* partial = std::fopen(PartialName, "wb");
    if (partial == nullptr) {
        return;
    }
    if (FILE* log = std::fopen(LogName, "rb")) {
        char buffer[4096];
        size_t length;
        while ((length = std::fread(buffer, 1, sizeof buffer, log)) > 0) {
            std::fwrite(buffer, 1, length, partial);
        }
        std::fclose(log);
    }
    std::fprintf(partial, "%s\n", GetCommandLineA());
    std::fclose(partial);
    MoveFileExA(PartialName, LogName, MOVEFILE_REPLACE_EXISTING);
}

void LingerThenMarkFinished() {
    const char* linger = std::getenv("VARNIX_STUB_LINGER_MS");
    if (linger == nullptr) {
        return;
    }
    Sleep(static_cast<DWORD>(std::strtoul(linger, nullptr, 10)));
    FILE* marker = std::fopen("varnix-finished", "wb");
    if (marker != nullptr) {
        std::fclose(marker);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendCommandLine();
    LingerThenMarkFinished();
    return 0;
}
