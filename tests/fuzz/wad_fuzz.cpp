// Lumpress on any file as its input: it either writes an archive that Unlumpress finds
// equal to the input lump by lump, or fails with status 1; it never crashes.
#include "archive_writer.h"
#include "unlumpress.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// One directory per process for the input and the archive, removed at exit.
class WorkDirectory {
  public:
    WorkDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("lumpress-wad-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~WorkDirectory() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

const WorkDirectory kWork;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = kWork.File("input.wad");
    const std::string output = kWork.File("output.lmp");
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream messages;
    const int status = RunLumpress({input, output}, messages);
    if (status == 0 && RunUnlumpress({"-verify", output, input}, messages) != 0)
        std::abort();
    if (status != 0 && status != 1)
        std::abort();
    std::remove(output.c_str());
    return 0;
}
