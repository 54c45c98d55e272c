// SPDX-License-Identifier: BSD-2-Clause
#include "wad_restorer.h"

#include "failure.h"
#include "io_calls.h"
#include "ordered_work.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Restored lumps wait to be written, or compared, on their own: at most this many more
// than the threads, each as large as its real data, so that memory stays a few lumps.
constexpr int64_t LumpsAhead = 2;

// Runs `each(index, worker)` for every lump of the archive on `threads` threads, and
// `inOrder(index)` on the calling thread for every lump in directory order once its
// work is done; a failure of the work is thrown when its lump comes in order.
template <class Each, class InOrder>
void ForEachLumpInOrder(const lmpz_archive& archive, int threads, Each&& each, InOrder&& inOrder) {
    OrderedWork work(
        archive.entries.size(), threads, threads + LumpsAhead, [](size_t) { return 1; },
        [&](size_t index, int worker) {
            FailOn(EntryError(archive, index), index);
            return each(index, worker);
        });
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        work.Take(i);
        inOrder(i);
    }
}

// Where the restored WAD's data ends and its directory begins.
int64_t RestoredDataEnd(const lmpz_archive& archive) {
    int64_t end = WadHeader::Size;
    for (const ArchiveEntry& entry : archive.entries) {
        end += std::max(entry.size, 0);
    }
    return end;
}

void WriteWadHeader(const lmpz_archive& archive, const char* type, const lmpz_io& io) {
    WadHeader header{{}, archive.header.lumpCount, static_cast<int32_t>(RestoredDataEnd(archive))};
    std::memcpy(header.magic.data(), type, header.magic.size());
    uint8_t bytes[WadHeader::Size];
    header.Encode(bytes);
    WriteOut(io, 0, bytes, sizeof bytes);
}

// How the lump `index` of the archive differs from the lump given for it, or LMPZ_OK;
// `byte` receives the first differing byte. The lump given is read first: its size is
// then known to be real, and the archive's lump is restored straight into a buffer of
// that size.
lmpz_error_code Difference(const lmpz_archive& archive, const LumpInput& input, size_t index,
                           size_t& byte) {
    const ArchiveEntry& entry = archive.entries[index];
    if (std::memcmp(entry.name.data(), input.lumps[index].name, entry.name.size()) != 0) {
        return LMPZ_ERROR_NAME_DIFFERS;
    }
    if (entry.size != input.Size(index)) {
        return LMPZ_ERROR_SIZE_DIFFERS;
    }
    if (entry.size <= 0) {
        return LMPZ_OK;
    }
    const auto size = static_cast<size_t>(entry.size);
    const std::unique_ptr<uint8_t[]> given(new uint8_t[size]);
    if (!input.Read(index, given.get())) {
        FailWith(LMPZ_ERROR_LUMP_SOURCE, index);
    }
    const std::unique_ptr<uint8_t[]> restored(new uint8_t[size]);
    ReadLumpInto(archive, index, restored.get());
    if (std::memcmp(restored.get(), given.get(), size) == 0) {
        return LMPZ_OK;
    }
    byte = static_cast<size_t>(
        std::mismatch(restored.get(), restored.get() + size, given.get()).first - restored.get());
    return LMPZ_ERROR_DATA_DIFFERS;
}

} // namespace

int64_t RestoredWadSize(const lmpz_archive& archive) {
    return RestoredDataEnd(archive) + int64_t{WadEntry::Size} * archive.header.lumpCount;
}

// Header, lump data in directory order with no gaps, directory at the end: every piece
// at a greater offset than the one before, so that the WAD may go to a pipe.
size_t RestoreWad(const lmpz_archive& archive, const char* type, int threads, const lmpz_io& io) {
    if (RestoredWadSize(archive) > INT32_MAX) {
        FailWith(LMPZ_ERROR_TOO_LARGE);
    }
    WriteWadHeader(archive, type, io);
    std::vector<LumpBytes> lumps(archive.entries.size());
    std::vector<uint8_t> directory(archive.entries.size() * WadEntry::Size);
    int32_t offset = WadHeader::Size;
    ForEachLumpInOrder(
        archive, threads,
        [&](size_t index, int) {
            if (archive.entries[index].size > 0) {
                ReadLump(archive, index, lumps[index]);
            }
            return 1;
        },
        [&](size_t index) {
            const ArchiveEntry& entry = archive.entries[index];
            const LumpBytes lump = std::move(lumps[index]);
            WriteOut(io, offset, lump.begin(), static_cast<size_t>(lump.size), index);
            WadEntry{offset, entry.size, entry.name}.Encode(directory.data() +
                                                            index * WadEntry::Size);
            offset += lump.size;
            ReportDone(io, index, static_cast<size_t>(entry.storedSize));
        });
    WriteOut(io, offset, directory.data(), directory.size());
    return static_cast<size_t>(offset) + directory.size();
}

// Lumps are compared as they are restored, on every thread; the first difference in
// directory order is the one reported.
size_t VerifyWad(const lmpz_archive& archive, const LumpInput& input, int threads, size_t* byte) {
    if (input.count != archive.entries.size()) {
        FailWith(LMPZ_ERROR_COUNT_DIFFERS, std::min(input.count, archive.entries.size()));
    }
    std::vector<lmpz_error_code> differences(input.count, LMPZ_OK);
    std::vector<size_t> bytes(input.count, 0);
    ForEachLumpInOrder(
        archive, threads,
        [&](size_t index, int) {
            differences[index] = Difference(archive, input, index, bytes[index]);
            return 0;
        },
        [&](size_t index) {
            if (differences[index] != LMPZ_OK) {
                if (byte != nullptr) {
                    *byte = bytes[index];
                }
                FailWith(differences[index], index);
            }
            ReportDone(*input.io, index, static_cast<size_t>(archive.entries[index].storedSize));
        });
    return input.count;
}
