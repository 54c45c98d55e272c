// Lumpress on any file as its input: it either writes an archive that Unlumpress finds
// equal to the input lump by lump, or fails with status 1; it never crashes.
#include "archive_writer.h"
#include "unlumpress.h"
#include "work_directory.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const WorkDirectory kWork("lumpress-wad-fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = kWork.FileWith("input.wad", data, size);
    const std::string output = kWork.File("output.lmp");
    std::ostringstream messages;
    const int status = RunLumpress({input, output}, messages);
    if (status == 0 && RunUnlumpress({"-verify", output, input}, messages) != 0)
        std::abort();
    if (status != 0 && status != 1)
        std::abort();
    std::remove(output.c_str());
    return 0;
}
