// Unlumpress on any file as its archive: it either restores a WAD that the archive then
// verifies against, or fails with status 1; it never crashes. Memory and time follow
// what the archive really yields, whatever its directory claims: libFuzzer's memory
// and time limits report an input that is taken at its word.
#include "unlumpress.h"
#include "work_directory.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

const WorkDirectory kWork("unlumpress-fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = kWork.FileWith("input.lmp", data, size);
    const std::string restored = kWork.File("restored.wad");
    std::ostringstream messages;
    const int status = RunUnlumpress({archive, restored}, messages);
    if (status != 0 && status != 1)
        std::abort();
    if (status == 0 && RunUnlumpress({"-verify", archive, restored}, messages) != 0)
        std::abort();
    std::remove(restored.c_str());
    return 0;
}
