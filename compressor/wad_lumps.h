// SPDX-License-Identifier: BSD-2-Clause
// The bridge between a WAD file and the library's whole-file calls: the WAD's lumps as
// lmpz_lump records, whose bytes the library reads from the file on its own threads.
// Shared by Lumpress, which compresses them, and Unlumpress, which checks an archive
// against them.
#pragma once

#include "lmpz.h"
#include "wad.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where lmpz_write_archive hands the archive, piece by piece. Called on the calling
// thread only.
class ArchiveOutput {
  public:
    // Writes `size` bytes at `offset` of the archive; false when they were not all
    // written.
    virtual bool WriteAt(uint64_t offset, const void* data, size_t size) = 0;
    // Lump `index` is written, in `storedSize` bytes; lumps are written in order.
    virtual void LumpWritten(size_t index, size_t storedSize) = 0;

  protected:
    ~ArchiveOutput() = default;
};

// The lumps of a WAD whose directory has been read; the WAD must stay open while they
// are used.
class WadLumps {
  public:
    explicit WadLumps(const WadFile& wad);

    size_t Count() const { return lumps_.size(); }
    // lmpz_archive_bound over the lumps.
    size_t ArchiveBound() const;
    // lmpz_write_archive over the lumps, into `output`.
    size_t Compress(bool fast, int threads, ArchiveOutput& output, size_t* failedLump) const;
    // lmpz_verify_wad of `archive` against the lumps.
    size_t CompareWith(const lmpz_archive* archive, int threads, size_t* lump, size_t* byte) const;

  private:
    const WadFile& wad_;
    std::vector<lmpz_lump> lumps_;
};
