// SPDX-License-Identifier: BSD-2-Clause
// Archives that lie about their lumps, for the tests of the restorer and of the
// library: their directories claim far more than their streams really decode to.
#pragma once

#include "lz_vectors.h"

#include <cstddef>
#include <cstdint>

constexpr size_t MiB = size_t{1024} * 1024;
constexpr int32_t NearlyTwoGiB = 2'000'000'000; // as large as a restored WAD may grow

// An archive of one lump named HUGE: header, stored bytes, directory.
Bytes OneLumpArchive(int32_t size, const Bytes& stored);

// A stream that really decodes to `length` bytes beginning with 0x80 0x80. Read as a
// stream in turn, those begin with a match before any byte: the second stage is damaged.
Bytes FirstStageBeforeDamage(size_t length);

// An archive of one lump of zeros stored as `stages` streams, each only a little
// shorter than the one it decodes to.
Bytes SlowlyGrowingStages(size_t size, int stages);
