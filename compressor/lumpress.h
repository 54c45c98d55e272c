// SPDX-License-Identifier: BSD-2-Clause
// The Lumpress program: turns a WAD file into an "LMPZ" archive (lmpz_write_archive).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Runs the program on the arguments that follow the program name, printing every
// message, errors included, to `out`. Returns the exit status: 0 after a complete
// archive was written, 1 after any failure. The archive is written to a temporary file
// beside the output and put in place only once complete, so a failed run leaves an
// earlier file of the output's name as it was.
int RunLumpress(const std::vector<std::string>& arguments, std::ostream& out);

// The saving printed for a lump: 100 - storedSize * 100 / size, the remainder dropped,
// computed wide enough for any lump size. `size` is greater than 0.
int SavingPercent(int32_t storedSize, int32_t size);
