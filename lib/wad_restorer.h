// SPDX-License-Identifier: BSD-2-Clause
// Restoring the WAD of an archive, and verifying an archive against lumps, as
// lmpz_restore_wad and lmpz_verify_wad do: the lumps restored on threads and written, or
// compared, in directory order. Each throws LmpzFailure (with the lump that failed, when
// one did) and std::bad_alloc; the interface turns them into results.
#pragma once

#include "archive_reader.h"
#include "lump_input.h"

#include <cstdint>

// The size of the WAD that RestoreWad writes for the archive.
int64_t RestoredWadSize(const lmpz_archive& archive);

// `threads` lies within 1 and LMPZ_THREADS_MAX. Each returns what its call of lmpz.h
// returns on success.
size_t RestoreWad(const lmpz_archive& archive, const char* type, int threads, const lmpz_io& io);
size_t VerifyWad(const lmpz_archive& archive, const LumpInput& input, int threads, size_t* byte);
