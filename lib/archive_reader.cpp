// SPDX-License-Identifier: BSD-2-Clause
#include "archive_reader.h"

#include "failure.h"
#include "lump_stages.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads `count` bytes at `offset` of the archive, failing with LMPZ_ERROR_READ.
void ReadArchive(const lmpz_archive& archive, int64_t offset, uint8_t* bytes, int64_t count) {
    // An empty range may come with a null pointer, as from data() of an empty vector when the
    // archive has no lumps, so it must not reach memcpy.
    if (count == 0) {
        return;
    }
    if (archive.memory != nullptr) {
        std::memcpy(bytes, archive.memory + offset, static_cast<size_t>(count));
    } else if (!ReadAt(archive.file.get(), offset, bytes, count)) {
        FailWith(LMPZ_ERROR_READ);
    }
}

void LoadHeader(lmpz_archive& archive) {
    uint8_t bytes[ArchiveHeader::Size];
    // Checked before the read, which for an archive in memory has no bounds test of its own.
    if (archive.size < ArchiveHeader::Size) {
        FailWith(LMPZ_ERROR_NOT_ARCHIVE);
    }
    ReadArchive(archive, 0, bytes, ArchiveHeader::Size);
    if (!ArchiveHeader::HasArchiveMagic(bytes)) {
        FailWith(LMPZ_ERROR_NOT_ARCHIVE);
    }
    archive.header = ArchiveHeader::Decode(bytes);
}

// The directory is read only once it is known to lie within the file, so that the
// memory it takes is the file's own bytes, whatever count the header claims.
void LoadDirectory(lmpz_archive& archive) {
    const ArchiveHeader& header = archive.header;
    if (header.lumpCount < 0) {
        FailWith(LMPZ_ERROR_LUMP_COUNT);
    }
    // Computed in 64 bits because the header's numbers are unchecked: a lumpCount of 200,000,000
    // makes 4,000,000,000 bytes of directory, which overflows 32 bits.
    const int64_t directoryEnd =
        int64_t{header.directoryOffset} + int64_t{header.lumpCount} * ArchiveEntry::Size;
    // An offset of exactly 12 is valid, for an archive without stored data. Bytes after the
    // directory are accepted as well.
    if (header.directoryOffset < ArchiveHeader::Size || directoryEnd > archive.size) {
        FailWith(LMPZ_ERROR_DIRECTORY);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(header.lumpCount) * ArchiveEntry::Size);
    ReadArchive(archive, header.directoryOffset, bytes.data(), static_cast<int64_t>(bytes.size()));
    archive.entries.reserve(static_cast<size_t>(header.lumpCount));
    archive.names.reserve(static_cast<size_t>(header.lumpCount));
    for (size_t at = 0; at < bytes.size(); at += ArchiveEntry::Size) {
        // Both vectors grow in step, so an index means the same lump in each. The fields are taken
        // unchecked; EntryError judges them later.
        archive.entries.push_back(ArchiveEntry::Decode(bytes.data() + at));
        archive.names.push_back(PrintableName(archive.entries.back().name));
    }
}

// An archive's offsets are signed 32-bit numbers, so it cannot be larger.
std::unique_ptr<lmpz_archive> Loaded(std::unique_ptr<lmpz_archive> archive) {
    if (archive->size > INT32_MAX) {
        FailWith(LMPZ_ERROR_TOO_LARGE);
    }
    // The header must come first, as LoadDirectory takes the count and offset from archive.header.
    LoadHeader(*archive);
    LoadDirectory(*archive);
    return archive;
}

// The stored bytes of lump `index`, read on their own.
const uint8_t* StoredBytes(const lmpz_archive& archive, size_t index,
                           std::vector<uint8_t>& buffer) {
    const ArchiveEntry& entry = archive.entries[index];
    // The range is not checked here, so EntryError must have passed the entry before.
    return ArchiveBytes(archive, entry.dataOffset, int64_t{entry.dataOffset} + entry.storedSize,
                        buffer);
}

} // namespace

const uint8_t* ArchiveBytes(const lmpz_archive& archive, int64_t begin, int64_t end,
                            std::vector<uint8_t>& buffer) {
    if (archive.memory != nullptr) {
        return archive.memory + begin;
    }
    // The result points into `buffer` and holds only until that is resized or destroyed.
    buffer.resize(static_cast<size_t>(end - begin));
    ReadArchive(archive, begin, buffer.data(), end - begin);
    return buffer.data();
}

std::unique_ptr<lmpz_archive> OpenArchiveFile(const std::string& path) {
    auto archive = std::make_unique<lmpz_archive>();
    archive->file = OpenForReading(path);
    if (!archive->file) {
        FailWith(LMPZ_ERROR_OPEN);
    }
    archive->size = SizeOfOpenFile(archive->file.get());
    // A negative size marks a failure. Without this test Loaded would take it for a file too short
    // and report LMPZ_ERROR_NOT_ARCHIVE.
    if (archive->size < 0) {
        FailWith(LMPZ_ERROR_READ);
    }
    return Loaded(std::move(archive));
}

std::unique_ptr<lmpz_archive> OpenArchiveMemory(const uint8_t* data, size_t size) {
    auto archive = std::make_unique<lmpz_archive>();
    archive->memory = data;
    // Tested while still unsigned, since a huge size could turn negative in the cast and slip past
    // the limit in Loaded.
    if (size > size_t{INT32_MAX}) {
        FailWith(LMPZ_ERROR_TOO_LARGE);
    }
    archive->size = static_cast<int64_t>(size);
    return Loaded(std::move(archive));
}

lmpz_error_code EntryError(const lmpz_archive& archive, size_t index) {
    const ArchiveEntry& entry = archive.entries[index];
    // Stored data must lie between header and directory. With the directory at 100, offset 90
    // takes 10 stored bytes but not 11. A negative storedSize is refused by itself, as it would
    // pull the end back and pass the last test.
    if (entry.dataOffset < ArchiveHeader::Size || entry.storedSize < 0 ||
        int64_t{entry.dataOffset} + entry.storedSize > archive.header.directoryOffset) {
        return LMPZ_ERROR_STORED_PLACE;
    }
    // A lump of size 0 or less must store nothing; one of size 100 may store 1 to 100 bytes, where
    // 100 means unchanged.
    if (entry.size <= 0 ? entry.storedSize != 0
                        : entry.storedSize == 0 || entry.storedSize > entry.size) {
        return LMPZ_ERROR_STORED_SIZE;
    }
    return LMPZ_OK;
}

namespace {

// Runs `restore` on the stored bytes of lump `index`, its failure marked as the lump's.
template <class Restore>
void WithStoredBytes(const lmpz_archive& archive, size_t index, Restore&& restore) {
    const ArchiveEntry& entry = archive.entries[index];
    // Covers the read as well as the restoring, so either failure is thrown again with the lump's
    // index. Other exceptions, such as std::bad_alloc, pass through.
    try {
        // Lives in this scope because the stored bytes may point into it until `restore` returns.
        std::vector<uint8_t> buffer;
        FailOn(restore(StoredBytes(archive, index, buffer), entry.storedSize, entry.size));
    } catch (const LmpzFailure& failure) {
        FailWith(failure.code, index);
    }
}

} // namespace

void ReadLumpInto(const lmpz_archive& archive, size_t index, uint8_t* lump) {
    // The entry is not checked on this path; lmpz_archive_read calls EntryError first.
    WithStoredBytes(archive, index, [&](const uint8_t* stored, int32_t storedSize, int32_t size) {
        return RestoreLumpInto(lump, size, stored, storedSize);
    });
}

void ReadLump(const lmpz_archive& archive, size_t index, LumpBytes& lump) {
    WithStoredBytes(archive, index, [&](const uint8_t* stored, int32_t storedSize, int32_t size) {
        return RestoreLump(lump, size, stored, storedSize);
    });
}
