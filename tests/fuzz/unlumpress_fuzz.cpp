// SPDX-License-Identifier: BSD-2-Clause
// Unlumpress on any file as its archive: it either restores a WAD that the archive then
// verifies against, or fails with status 1; it never crashes. Memory and time follow
// what the archive really yields, whatever its directory claims: libFuzzer's memory
// and time limits report an input that is taken at its word.
#include "file_target.h"
#include "unlumpress.h"

namespace {

const WorkDirectory Work("unlumpress-fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunThenCheck(
        Work, "input.lmp", "restored.wad", data, size,
        [](const std::string& archive, const std::string& restored, std::ostream& messages) {
            return RunUnlumpress({archive, restored}, messages);
        },
        [](const std::string& archive, const std::string& restored, std::ostream& messages) {
            return RunUnlumpress({"-verify", archive, restored}, messages);
        });
    return 0;
}
