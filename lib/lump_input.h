// SPDX-License-Identifier: BSD-2-Clause
// The lumps that the library is handed (to write an archive of them, or to verify an
// archive against them): names and sizes as a WAD directory gives them, and bytes that
// lie in memory or come through the caller's read callback.
#pragma once

#include "lmpz.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

struct LumpInput {
    const lmpz_lump* lumps;
    size_t count;
    const lmpz_io* io;

    int32_t Size(size_t index) const { return lumps[index].size; }

    // Puts the bytes of lump `index` (one with data) into `bytes`; false when the read
    // callback fails or is missing. Several threads may read at once.
    bool Read(size_t index, uint8_t* bytes) const {
        const lmpz_lump& lump = lumps[index];
        const auto size = static_cast<size_t>(std::max(lump.size, 0));
        if (lump.data != nullptr) {
            std::memcpy(bytes, lump.data, size);
            return true;
        }
        return io != nullptr && io->read != nullptr &&
               io->read(io->opaque, index, bytes, size) == 0;
    }
};
