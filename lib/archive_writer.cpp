// SPDX-License-Identifier: BSD-2-Clause
#include "archive_writer.h"

#include "archive.h"
#include "failure.h"
#include "io_calls.h"
#include "lump_compressor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Writes an archive through the caller's callback, taking the lumps in order. For each one,
// WriteLump fetches the stored bytes from the LumpCompressor, writes them at the running offset
// and returns a directory entry, which WriteArchive keeps in memory until the data is out.
// ArchiveBound is tested first, so the 32-bit offset cannot overflow on the way.
LumpName NameOf(const lmpz_lump& lump) {
    LumpName name;
    std::memcpy(name.data(), lump.name, name.size());
    return name;
}

// Lump `index` written at `offset`: its entry in the directory.
ArchiveEntry WriteLump(LumpCompressor& compressor, const LumpInput& input, size_t index,
                       int32_t offset) {
    ArchiveEntry entry{offset, input.Size(index), 0, NameOf(input.lumps[index])};
    // A lump without data skips the compressor and the write, keeps storedSize 0 and is still
    // reported as done.
    if (entry.size > 0) {
        StoredLump stored{};
        if (!compressor.Take(index, stored)) {
            FailWith(LMPZ_ERROR_LUMP_SOURCE, index);
        }
        WriteOut(*input.io, offset, stored.bytes, static_cast<size_t>(stored.length), index);
        entry.storedSize = stored.length;
    }
    ReportDone(*input.io, index, static_cast<size_t>(entry.storedSize));
    return entry;
}

} // namespace

int64_t ArchiveBound(const lmpz_lump* lumps, size_t count) {
    int64_t bound = ArchiveHeader::Size + int64_t{ArchiveEntry::Size} * static_cast<int64_t>(count);
    // Sizes below 0 count as 0: lumps of 100, 0 and -1 give 12 + 60 + 100 = 172.
    for (size_t i = 0; i < count && bound <= INT32_MAX; ++i) {
        bound += std::max(lumps[i].size, 0);
    }
    return bound;
}

// The stored bytes of every lump from offset 12, then the directory, and the header last,
// once the directory's offset is known.
size_t WriteArchive(const LumpInput& input, bool fast, int threads) {
    if (ArchiveBound(input.lumps, input.count) > INT32_MAX) {
        FailWith(LMPZ_ERROR_TOO_LARGE);
    }
    LumpCompressor compressor(input, fast, threads);
    std::vector<uint8_t> directory(input.count * ArchiveEntry::Size);
    int32_t offset = ArchiveHeader::Size;
    for (size_t i = 0; i < input.count; ++i) {
        const ArchiveEntry entry = WriteLump(compressor, input, i, offset);
        entry.Encode(directory.data() + i * ArchiveEntry::Size);
        // Lumps without data do not move the offset, so the next lump begins at the same place.
        offset += entry.storedSize;
    }
    WriteOut(*input.io, offset, directory.data(), directory.size());
    uint8_t header[ArchiveHeader::Size];
    ArchiveHeader{static_cast<int32_t>(input.count), offset}.Encode(header);
    // Goes back to offset 0, so the write callback must honour its offset, not append.
    WriteOut(*input.io, 0, header, sizeof header);
    return static_cast<size_t>(offset) + directory.size();
}
