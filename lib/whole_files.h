// SPDX-License-Identifier: BSD-2-Clause
// The calls on whole archives and WADs: writing an archive of lumps, restoring the WAD
// of an archive, and verifying an archive against lumps. Each throws LmpzFailure (with
// the lump that failed, when one did) and std::bad_alloc; the interface turns them into
// results.
#pragma once

#include "archive_reader.h"
#include "lump_input.h"

#include <cstdint>

// The largest archive the lumps can make: header, every lump's bytes, directory.
int64_t ArchiveBound(const lmpz_lump* lumps, size_t count);

// The size of the WAD that RestoreWad writes for the archive.
int64_t RestoredWadSize(const lmpz_archive& archive);

// `threads` lies within 1 and LMPZ_THREADS_MAX. Each returns what the call of lmpz.h
// returns on success.
size_t WriteArchive(const LumpInput& input, bool fast, int threads);
size_t RestoreWad(const lmpz_archive& archive, const char* type, int threads, const lmpz_io& io);
size_t VerifyWad(const lmpz_archive& archive, const LumpInput& input, int threads, size_t* byte);
