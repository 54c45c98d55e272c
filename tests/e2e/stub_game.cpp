// Stands in for the game in the end-to-end tests and the demo folder: it appends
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

void AppendCommandLine() {
    FILE* log = std::fopen("varnix-cmdline.txt", "ab");
    if (log == nullptr)
        return;
    std::fprintf(log, "%s\n", GetCommandLineA());
    std::fclose(log);
}

void LingerThenMarkFinished() {
    const char* linger = std::getenv("VARNIX_STUB_LINGER_MS");
    if (linger == nullptr)
        return;
    Sleep(static_cast<DWORD>(std::strtoul(linger, nullptr, 10)));
    FILE* marker = std::fopen("varnix-finished", "wb");
    if (marker != nullptr)
        std::fclose(marker);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    AppendCommandLine();
    LingerThenMarkFinished();
    return 0;
}
