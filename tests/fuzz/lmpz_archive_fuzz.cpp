// SPDX-License-Identifier: BSD-2-Clause
// Any bytes as an archive in memory, through the library's public calls only: opening
// either fails with an error code or gives a directory whose every lump reads back as
// its size or an error; restoring the whole WAD gives the WAD's size or an error, and a
// restored WAD verifies against the lumps it was restored from. Memory and time follow
// what the archive really holds: libFuzzer's limits report an input taken at its word.
#include "lmpz.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Lumps larger than this are not read into a buffer of their claimed size: the claim is
// the archive's, and restoring the whole WAD covers them with memory that follows the
// real data.
constexpr size_t LargestRead = size_t{1} << 20;

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

struct Restored {
    std::vector<lmpz_lump> lumps;
    std::vector<std::vector<uint8_t>> data;
    std::vector<uint8_t> wad;
};

int KeepWad(void* opaque, uint64_t offset, const void* data, size_t size) {
    auto& wad = static_cast<Restored*>(opaque)->wad;
    Require(offset == wad.size()); // a WAD is written in order
    wad.insert(wad.end(), static_cast<const uint8_t*>(data),
               static_cast<const uint8_t*>(data) + size);
    return 0;
}

void ReadEveryLump(const lmpz_archive* archive, size_t count) {
    std::vector<uint8_t> lump;
    for (size_t i = 0; i < count; ++i) {
        const size_t size = lmpz_archive_size(archive, i);
        Require(!lmpz_is_error(size) && lmpz_archive_name(archive, i) != nullptr);
        Require(lmpz_archive_find(archive, lmpz_archive_name(archive, i)) >= i);
        if (size <= LargestRead) {
            lump.resize(size);
            const size_t result = lmpz_archive_read(archive, i, lump.data(), lump.size());
            Require(result == size || lmpz_is_error(result));
        }
    }
    Require(lmpz_is_error(lmpz_archive_size(archive, count)));
}

// The WAD restored from the archive is its lumps in order: verifying the archive
// against them finds no difference.
void RestoreAndVerify(const lmpz_archive* archive, size_t count) {
    Restored restored;
    const lmpz_io io{&restored, KeepWad, nullptr, nullptr};
    const size_t size = lmpz_restore_wad(archive, "PWAD", 2, &io, nullptr);
    if (lmpz_is_error(size)) {
        return;
    }
    Require(size == restored.wad.size());
    size_t at = 12;
    for (size_t i = 0; i < count; ++i) {
        lmpz_lump lump{};
        const size_t lumpSize = lmpz_archive_entry(archive, i, &lump);
        lump.data = restored.wad.data() + at;
        at += lumpSize;
        restored.lumps.push_back(lump);
    }
    size_t byte = 0;
    Require(lmpz_verify_wad(archive, restored.lumps.data(), count, 2, nullptr, nullptr, &byte) ==
            count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lmpz_archive* archive = nullptr;
    const size_t count = lmpz_archive_open_memory(&archive, data, size);
    if (lmpz_is_error(count)) {
        Require(archive == nullptr && std::strlen(lmpz_error_name(count)) > 0);
        return 0;
    }
    ReadEveryLump(archive, count);
    RestoreAndVerify(archive, count);
    lmpz_archive_close(archive);
    return 0;
}
