// SPDX-License-Identifier: BSD-2-Clause
// Restoring one lump of an archive from its stored bytes. A lump is stored unchanged, or
// after k >= 1 passes of the codec, each strictly shorter than its input, and the archive
// does not record k: the stored bytes are decoded, that result decoded again, and so on,
// and the first stage of exactly the lump's size is the lump. Every stage is checked, so
// that a damaged or hostile archive ends in an error rather than in a crash, unbounded
// work or memory that the stream does not really decode to.
#pragma once

#include "lmpz.h"
#include "lz_decoder.h"

#include <cstdint>
#include <memory>

// Restores the lump of `size` bytes stored as `stored[0, storedSize)` into `lump`, which
// holds `size` bytes and does not overlap the stored bytes. Returns LMPZ_OK, or:
// LMPZ_ERROR_STORED_SIZE when the stored size does not fit the size (0 exactly when the
// size is 0 or less, and never more than the size); the damage of a stream
// (LMPZ_ERROR_FLAG_BYTE_AT_END, LMPZ_ERROR_CUT_MATCH, LMPZ_ERROR_DISTANCE); a stage longer
// than the lump (LMPZ_ERROR_STAGE_TOO_LONG), one that does not grow (LMPZ_ERROR_STAGE_SHORT)
// or stages that grow too slowly to be a real lump's (LMPZ_ERROR_STAGES_SLOW); or
// LMPZ_ERROR_MEMORY. After an error the bytes of `lump` are unspecified. Besides the
// caller's buffer it holds a copy of one stage at a time, shorter than the lump. Each stage
// is decoded with `decode`, which benchmarks set to the reference to compare.
lmpz_error_code RestoreLumpInto(uint8_t* lump, int32_t size, const uint8_t* stored,
                                int32_t storedSize, LzDecoder decode = LzDecompress);

// The bytes of a restored lump.
struct LumpBytes {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;

    const uint8_t* begin() const { return bytes.get(); }
    const uint8_t* end() const { return bytes.get() + size; }
};

// The same into buffers that grow with what the stages really decode to, for a size that
// nobody has checked is real: a stored lump that claims 2 GiB but decodes to a few bytes
// takes memory in proportion to those few. `lump` holds the lump after LMPZ_OK (nothing
// for a size of 0 or less), and is emptied after an error.
lmpz_error_code RestoreLump(LumpBytes& lump, int32_t size, const uint8_t* stored,
                            int32_t storedSize);

// The error that a stage's damage is: a decoding that runs out of the lump's room has
// found a stage longer than the lump.
lmpz_error_code ErrorOfDamage(LzDamage damage);
