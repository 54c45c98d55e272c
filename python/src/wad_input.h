// SPDX-License-Identifier: BSD-2-Clause
// A WAD read as the programs read one, for compress_wad and verify_wad: its header and
// directory checked by WadFile, its lumps handed to the library by WadLumps.
#pragma once

#include "wad.h"
#include "wad_lumps.h"

#include <cstddef>
#include <optional>
#include <string>

class WadInput {
  public:
    // OSError when the file cannot be opened, ValueError when it is no sound WAD (with
    // the programs' message).
    explicit WadInput(const std::string& path);
    WadInput(const WadInput&) = delete;
    WadInput& operator=(const WadInput&) = delete;

    const WadLumps& Lumps() const { return *lumps_; }
    // "PATH, lump 3 (THINGS)", or the path alone for `index` past the lumps.
    std::string Label(size_t index) const;

  private:
    std::string path_;
    WadFile file_;
    std::optional<WadLumps> lumps_; // made once the directory is read
};
