// SPDX-License-Identifier: BSD-2-Clause
// Writing an archive of lumps, as lmpz_write_archive does: the lumps compressed on
// threads and written in order through the caller's calls. Throws LmpzFailure (with the
// lump that failed, when one did) and std::bad_alloc; the interface turns them into
// results.
#pragma once

#include "lump_input.h"

#include <cstdint>

// The largest archive the lumps can make: header, every lump's bytes, directory.
int64_t ArchiveBound(const lmpz_lump* lumps, size_t count);

// `threads` lies within 1 and LMPZ_THREADS_MAX. Returns what lmpz_write_archive returns
// on success.
size_t WriteArchive(const LumpInput& input, bool fast, int threads);
