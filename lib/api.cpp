// SPDX-License-Identifier: BSD-2-Clause
// The entry points of lmpz.h: they check their parameters, run the library's inside
// through Guarded, and let no exception out.
#include "lmpz.h"

#include "archive_reader.h"
#include "archive_writer.h"
#include "ascii.h"
#include "failure.h"
#include "lump_compressor.h"
#include "lump_stages.h"
#include "lz_encoder.h"
#include "ordered_work.h"
#include "wad_restorer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Puts a C interface over the C++ reader, writer and restorer. Where a call can fail inside, its
// body is a lambda run by Guarded: Require, FailWith and FailOn leave it by exception, and the
// caller gets one size_t that holds either a size, count or index, or an error code folded into
// the top of the range. An lmpz_archive is made by one of the two open calls, is only read by the
// calls that use it, and is freed by lmpz_archive_close.
struct ErrorText {
    lmpz_error_code code;
    const char* text;
};

// lmpz_error_name searches this table by code, so the order of the rows does not matter, but a
// code without a row reads as "unknown error".
constexpr ErrorText ErrorTexts[] = {
    {LMPZ_ERROR_GENERIC, "unexpected error"},
    {LMPZ_ERROR_PARAMETER, "invalid parameter"},
    {LMPZ_ERROR_MEMORY, "out of memory"},
    {LMPZ_ERROR_DST_TOO_SMALL, "destination buffer too small"},
    {LMPZ_ERROR_TOO_LARGE, "2 GiB or larger"},
    {LMPZ_ERROR_INDEX, "no lump of that index"},
    {LMPZ_ERROR_OPEN, "cannot open the file"},
    {LMPZ_ERROR_READ, "cannot read the archive"},
    {LMPZ_ERROR_NOT_ARCHIVE, "not an LMPZ archive"},
    {LMPZ_ERROR_LUMP_COUNT, "bad lump count"},
    {LMPZ_ERROR_DIRECTORY, "archive directory lies outside the file"},
    {LMPZ_ERROR_STORED_PLACE, "stored data lies outside the archive's data"},
    {LMPZ_ERROR_STORED_SIZE, "stored size does not fit the lump's size"},
    {LMPZ_ERROR_FLAG_BYTE_AT_END, "damaged stream: flag byte at the end of the stream"},
    {LMPZ_ERROR_CUT_MATCH, "damaged stream: match cut off by the end of the stream"},
    {LMPZ_ERROR_DISTANCE, "damaged stream: match reaches back before the first byte"},
    {LMPZ_ERROR_STAGE_TOO_LONG, "damaged stream: a stage is longer than the lump"},
    {LMPZ_ERROR_STAGE_SHORT, "damaged stream: a stage does not grow"},
    {LMPZ_ERROR_STAGES_SLOW, "damaged stream: its stages grow too slowly"},
    {LMPZ_ERROR_LUMP_SOURCE, "a lump's data could not be read"},
    {LMPZ_ERROR_WRITE, "write failed"},
    {LMPZ_ERROR_COUNT_DIFFERS, "lump counts differ"},
    {LMPZ_ERROR_NAME_DIFFERS, "name differs"},
    {LMPZ_ERROR_SIZE_DIFFERS, "size differs"},
    {LMPZ_ERROR_DATA_DIFFERS, "data differs"},
};

// The thread count that `threads` asks for, or a failure for one out of range.
int ThreadsFor(int threads) {
    if (threads < 0 || threads > LMPZ_THREADS_MAX) {
        FailWith(LMPZ_ERROR_PARAMETER);
    }
    // 0 is a valid request that leaves the number to CoreCount; any other accepted value is used
    // as it is.
    return threads == 0 ? CoreCount(LMPZ_THREADS_MAX) : threads;
}

// Throws when the condition does not hold, so the lines after a call may rely on it. Call it only
// inside Guarded, or the exception would cross the C interface.
void Require(bool holds) {
    if (!holds) {
        FailWith(LMPZ_ERROR_PARAMETER);
    }
}

// The entry of lump `index`, failing past the end.
const ArchiveEntry& EntryAt(const lmpz_archive* archive, size_t index) {
    // Must come before the index test, which already reads the entries.
    Require(archive != nullptr);
    if (index >= archive->entries.size()) {
        FailWith(LMPZ_ERROR_INDEX);
    }
    return archive->entries[index];
}

// The reader's view of `lumps` for the calls that take them.
LumpInput InputOf(const lmpz_lump* lumps, size_t count, const lmpz_io* io) {
    // Static because LumpInput keeps a pointer to it beyond this function. With every callback
    // null, code behind can dereference input.io without first asking whether the caller gave one.
    static const lmpz_io NoCallbacks{};
    // A null array is accepted for an empty list.
    Require(lumps != nullptr || count == 0);
    return LumpInput{lumps, count, io != nullptr ? io : &NoCallbacks};
}

// The count is taken before release(), after which `opened` is null. Ownership passes to the
// caller's pointer only here, once loading has succeeded.
size_t Opened(lmpz_archive** archive, std::unique_ptr<lmpz_archive> opened) {
    const size_t count = opened->entries.size();
    *archive = opened.release();
    return count;
}

} // namespace

unsigned lmpz_version_number(void) {
    return LMPZ_VERSION_NUMBER;
}

const char* lmpz_version_string(void) {
    return LMPZ_VERSION_STRING;
}

int lmpz_is_error(size_t result) {
    // Errors take the top of the size_t range, above any size the library returns. The comparison
    // is strict, so the value of LMPZ_ERROR_MAX_CODE is itself no error.
    return result > ErrorResult(LMPZ_ERROR_MAX_CODE);
}

lmpz_error_code lmpz_get_error_code(size_t result) {
    // Unsigned subtraction wraps, which undoes the folding: SIZE_MAX gives code 1, SIZE_MAX - 4
    // gives code 5.
    return lmpz_is_error(result) ? static_cast<lmpz_error_code>(0 - result) : LMPZ_OK;
}

const char* lmpz_error_name(size_t result) {
    const lmpz_error_code code = lmpz_get_error_code(result);
    if (code == LMPZ_OK) {
        return "no error";
    }
    for (const ErrorText& error : ErrorTexts) {
        if (error.code == code) {
            return error.text;
        }
    }
    return "unknown error";
}

size_t lmpz_compress_bound(size_t size) {
    // A lump that no pass makes smaller is stored unchanged, so its own size is the bound.
    return size > size_t{INT32_MAX} ? ErrorResult(LMPZ_ERROR_TOO_LARGE) : size;
}

size_t lmpz_compress_lump(void* dst, size_t capacity, const void* src, size_t size, int fast) {
    return Guarded([&]() -> size_t {
        Require((dst != nullptr || capacity == 0) && (src != nullptr || size == 0));
        if (size > size_t{INT32_MAX}) {
            FailWith(LMPZ_ERROR_TOO_LARGE);
        }
        // An empty lump has an empty stored form; returning here also keeps a null src or dst away
        // from the copies below.
        if (size == 0) {
            return 0;
        }
        const auto length = static_cast<int32_t>(size);
        // Working buffers have room for the worst case of a pass, which may exceed the lump
        // itself.
        const auto room = static_cast<size_t>(LzWorstCaseSize(length));
        std::vector<uint8_t> first(static_cast<const uint8_t*>(src),
                                   static_cast<const uint8_t*>(src) + size);
        // Keeps the copied source at the front. It may move the vector, so first.data() is taken
        // only afterwards.
        first.resize(room);
        std::vector<uint8_t> second(room);
        LzEncoder encoder(length);
        const StoredLump stored =
            RunPasses(encoder, first.data(), second.data(), length, fast != 0);
        // Tested against the finished length, not the bound: a lump of 1000 bytes that is stored
        // in 600 fits a capacity of 600. On failure dst has not been touched.
        if (static_cast<size_t>(stored.length) > capacity) {
            FailWith(LMPZ_ERROR_DST_TOO_SMALL);
        }
        std::memcpy(dst, stored.bytes, static_cast<size_t>(stored.length));
        return static_cast<size_t>(stored.length);
    });
}

size_t lmpz_decompress_lump(void* dst, size_t size, const void* stored, size_t storedSize) {
    return Guarded([&]() -> size_t {
        Require((dst != nullptr || size == 0) && (stored != nullptr || storedSize == 0));
        if (size > size_t{INT32_MAX}) {
            FailWith(LMPZ_ERROR_TOO_LARGE);
        }
        // Besides refusing a stored form longer than its lump, this keeps storedSize within
        // INT32_MAX, which the cast below needs.
        if (storedSize > size) {
            FailWith(LMPZ_ERROR_STORED_SIZE);
        }
        // Damage comes back as a returned code, not an exception; FailOn turns it into the failure
        // that Guarded reports.
        FailOn(RestoreLumpInto(static_cast<uint8_t*>(dst), static_cast<int32_t>(size),
                               static_cast<const uint8_t*>(stored),
                               static_cast<int32_t>(storedSize)));
        return size;
    });
}

size_t lmpz_archive_open(lmpz_archive** archive, const char* path) {
    return Guarded([&]() -> size_t {
        // The order matters: the out pointer is checked, then cleared, and only then is the path
        // checked, so a failed open leaves the caller with null.
        Require(archive != nullptr);
        *archive = nullptr;
        Require(path != nullptr);
        return Opened(archive, OpenArchiveFile(path));
    });
}

size_t lmpz_archive_open_memory(lmpz_archive** archive, const void* data, size_t size) {
    return Guarded([&]() -> size_t {
        Require(archive != nullptr);
        *archive = nullptr;
        // The bytes are not copied. The archive keeps this pointer, so the memory must stay valid
        // and unchanged until the archive is closed.
        Require(data != nullptr || size == 0);
        return Opened(archive, OpenArchiveMemory(static_cast<const uint8_t*>(data), size));
    });
}

void lmpz_archive_close(lmpz_archive* archive) {
    // Deleting null does nothing, so a caller may also close the null pointer left by a failed
    // open.
    delete archive;
}

size_t lmpz_archive_count(const lmpz_archive* archive) {
    // Nothing here can throw, so the error is returned directly, without Guarded.
    return archive != nullptr ? archive->entries.size() : ErrorResult(LMPZ_ERROR_PARAMETER);
}

const char* lmpz_archive_name(const lmpz_archive* archive, size_t index) {
    if (archive == nullptr || index >= archive->names.size()) {
        return nullptr;
    }
    // Points into the archive's own storage and is valid until lmpz_archive_close.
    return archive->names[index].data();
}

size_t lmpz_archive_size(const lmpz_archive* archive, size_t index) {
    return Guarded([&]() -> size_t {
        const ArchiveEntry& entry = EntryAt(archive, index);
        // The directory may hold a negative size. Cast as it is, -1 would become SIZE_MAX and read
        // as an error, so 0 or less is reported as 0.
        return entry.size > 0 ? static_cast<size_t>(entry.size) : 0;
    });
}

size_t lmpz_archive_stored_size(const lmpz_archive* archive, size_t index) {
    return Guarded([&]() -> size_t {
        const ArchiveEntry& entry = EntryAt(archive, index);
        // Opening does not check single entries, so a negative stored size can turn up here too
        // and is reported as 0.
        return entry.storedSize > 0 ? static_cast<size_t>(entry.storedSize) : 0;
    });
}

size_t lmpz_archive_entry(const lmpz_archive* archive, size_t index, lmpz_lump* lump) {
    return Guarded([&]() -> size_t {
        const ArchiveEntry& entry = EntryAt(archive, index);
        Require(lump != nullptr);
        // Copies the name as the directory holds it, without an added NUL, unlike the string from
        // lmpz_archive_name.
        std::memcpy(lump->name, entry.name.data(), entry.name.size());
        // Keeps the directory's value even when negative, while the return value gives 0 for it.
        lump->size = entry.size;
        lump->data = nullptr;
        return entry.size > 0 ? static_cast<size_t>(entry.size) : 0;
    });
}

size_t lmpz_archive_find(const lmpz_archive* archive, const char* name) {
    if (archive == nullptr) {
        return ErrorResult(LMPZ_ERROR_PARAMETER);
    }
    const size_t count = archive->names.size();
    // Directory names have 8 bytes, so a longer name cannot match. The lump count, one past the
    // last index, means "not found".
    if (name == nullptr || std::strlen(name) > 8) {
        return count;
    }
    // Runs backwards so that the last of several equal names wins: with matches at 2 and 7 the
    // result is 7. i stays one above the index under test, so the unsigned counter ends at 0
    // without wrapping.
    for (size_t i = count; i > 0; --i) {
        if (SameIgnoringAsciiCase(archive->names[i - 1].data(), name)) {
            return i - 1;
        }
    }
    return count;
}

size_t lmpz_archive_read(const lmpz_archive* archive, size_t index, void* dst, size_t capacity) {
    return Guarded([&]() -> size_t {
        const ArchiveEntry& entry = EntryAt(archive, index);
        // Entries are checked when read, not on opening, so one bad entry does not close off the
        // other lumps. Done before the empty case, so that a lump of size 0 with a bad place still
        // fails.
        FailOn(EntryError(*archive, index));
        if (entry.size <= 0) {
            return 0;
        }
        const auto size = static_cast<size_t>(entry.size);
        // A null dst with capacity 0 passes this test and then fails as too small, since size is
        // at least 1 here.
        Require(dst != nullptr || capacity == 0);
        if (capacity < size) {
            FailWith(LMPZ_ERROR_DST_TOO_SMALL);
        }
        ReadLumpInto(*archive, index, static_cast<uint8_t*>(dst));
        return size;
    });
}

size_t lmpz_archive_bound(const lmpz_lump* lumps, size_t count) {
    return Guarded([&]() -> size_t {
        // Called for its parameter check alone; the result is dropped.
        InputOf(lumps, count, nullptr);
        const int64_t bound = ArchiveBound(lumps, count);
        // ArchiveBound stops adding once it is past this limit, so a larger value says only that
        // the lumps do not fit.
        if (bound > INT32_MAX) {
            FailWith(LMPZ_ERROR_TOO_LARGE);
        }
        return static_cast<size_t>(bound);
    });
}

size_t lmpz_write_archive(const lmpz_lump* lumps, size_t count, int fast, int threads,
                          const lmpz_io* io, size_t* lump) {
    return Guarded(
        [&]() -> size_t {
            Require(io != nullptr && io->write != nullptr);
            const LumpInput input = InputOf(lumps, count, io);
            const size_t size = WriteArchive(input, fast != 0, ThreadsFor(threads));
            // count is no lump's index, so on success it stands for "no lump".
            if (lump != nullptr) {
                *lump = count;
            }
            return size;
        },
        lump, count);
}

size_t lmpz_archive_wad_size(const lmpz_archive* archive) {
    return Guarded([&]() -> size_t {
        Require(archive != nullptr);
        const int64_t size = RestoredWadSize(*archive);
        // The size is computed in 64 bits, so a WAD too large for signed 32-bit offsets is seen
        // here before the cast.
        if (size > INT32_MAX) {
            FailWith(LMPZ_ERROR_TOO_LARGE);
        }
        return static_cast<size_t>(size);
    });
}

size_t lmpz_restore_wad(const lmpz_archive* archive, const char* type, int threads,
                        const lmpz_io* io, size_t* lump) {
    // Needed outside the lambda as an argument of Guarded, hence the null test here; the lambda
    // then reports the null archive as a parameter error.
    const size_t count = archive != nullptr ? archive->entries.size() : 0;
    return Guarded(
        [&]() -> size_t {
            Require(archive != nullptr && io != nullptr && io->write != nullptr);
            // Exactly these two spellings are accepted, case included.
            Require(type != nullptr &&
                    (std::strcmp(type, "IWAD") == 0 || std::strcmp(type, "PWAD") == 0));
            const size_t size = RestoreWad(*archive, type, ThreadsFor(threads), *io);
            if (lump != nullptr) {
                *lump = count;
            }
            return size;
        },
        lump, count);
}

size_t lmpz_verify_wad(const lmpz_archive* archive, const lmpz_lump* lumps, size_t count,
                       int threads, const lmpz_io* io, size_t* lump, size_t* byte) {
    // The count of the archive's lumps, not of the caller's, stands for "no lump" here.
    const size_t noLump = archive != nullptr ? archive->entries.size() : 0;
    return Guarded(
        [&]() -> size_t {
            Require(archive != nullptr);
            const LumpInput input = InputOf(lumps, count, io);
            const size_t verified = VerifyWad(*archive, input, ThreadsFor(threads), byte);
            if (lump != nullptr) {
                *lump = verified;
            }
            return verified;
        },
        lump, noLump);
}
