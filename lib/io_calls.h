// SPDX-License-Identifier: BSD-2-Clause
// Calling the caller's callbacks of lmpz_io, the same way for every whole-file call.
#pragma once

#include "failure.h"
#include "lmpz.h"

#include <cstdint>

// Hands `length` bytes for `offset` to the write callback, failing with LMPZ_ERROR_WRITE
// (for `lump`, or no lump's). Nothing is handed for no bytes: that write cannot fail.
inline void WriteOut(const lmpz_io& io, int64_t offset, const uint8_t* bytes, size_t length,
                     size_t lump = NoLump) {
    if (length > 0 && io.write(io.opaque, static_cast<uint64_t>(offset), bytes, length) != 0) {
        FailWith(LMPZ_ERROR_WRITE, lump);
    }
}

inline void ReportDone(const lmpz_io& io, size_t index, size_t storedSize) {
    if (io.lump_done != nullptr) {
        io.lump_done(io.opaque, index, storedSize);
    }
}
