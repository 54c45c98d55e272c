// SPDX-License-Identifier: BSD-2-Clause
// Lumpress on any file as its input: it either writes an archive that Unlumpress finds
// equal to the input lump by lump, or fails with status 1; it never crashes.
#include "file_target.h"
#include "lumpress.h"
#include "unlumpress.h"

namespace {

const WorkDirectory Work("lumpress-wad-fuzz");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunThenCheck(
        Work, "input.wad", "output.lmp", data, size,
        [](const std::string& input, const std::string& output, std::ostream& messages) {
            return RunLumpress({input, output}, messages);
        },
        [](const std::string& input, const std::string& output, std::ostream& messages) {
            return RunUnlumpress({"-verify", output, input}, messages);
        });
    return 0;
}
