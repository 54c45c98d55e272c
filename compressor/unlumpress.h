// SPDX-License-Identifier: BSD-2-Clause
// Unlumpress: the companion of Lumpress. It restores a WAD file from an "LMPZ" archive
// (lmpz_restore_wad), checks an archive against the WAD it was made from
// (lmpz_verify_wad), or lists the lumps of an archive.
//
// A restored WAD is laid out as most WAD tools lay one out: the 12-byte header ("IWAD",
// or "PWAD" with -pwad: the archive does not record the kind), then the data of every
// lump in directory order, back to back with no padding, then the directory. A WAD laid
// out this way comes back byte for byte; any other WAD comes back with the same lumps,
// names and sizes in the same order, which is all that an archive holds of it. Checking
// compares lump by lump, so it does not depend on the WAD's layout.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the program on the arguments that follow the program name, printing to `out`.
// Returns 0 on success (and, when checking, when archive and WAD agree), else 1.
int RunUnlumpress(const std::vector<std::string>& arguments, std::ostream& out);
