/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * lmpz.h - reading and writing LMPZ archives.
 *
 * An LMPZ archive holds the lumps of a WAD file (the lump-archive format of the game's
 * data, whose files begin with "IWAD" or "PWAD"), in the same order and under the same
 * names, each lump compressed on its own with a small LZ codec. The format document,
 * /usr/share/doc/liblmpz-dev/lmpz-format.md (docs/lmpz-format.md in the sources),
 * describes it byte by byte.
 *
 * This header is all a program needs: it includes only <stddef.h> and <stdint.h> and
 * compiles as C99 and as C++. Link with -llmpz (pkg-config lmpz, or the CMake target
 * lmpz::lmpz).
 *
 * Conventions of every call:
 *  - Calls that return size_t return a size, a count or an index, or an error code:
 *    test with lmpz_is_error() and name it with lmpz_error_name(). No error code is a
 *    size that a call could return, since no lump and no archive reaches 2 GiB.
 *  - No call prints, exits, aborts or lets an exception out. A failing call leaves
 *    nothing allocated.
 *  - A NULL pointer where an object or a buffer is required is LMPZ_ERROR_PARAMETER.
 *  - File names are UTF-8 on Windows, and the system's own bytes elsewhere.
 *  - "threads" counts the calling thread: 1 starts no thread at all, 0 asks for one
 *    per core of the machine, and at most LMPZ_THREADS_MAX are used.
 *
 * The names and signatures of this header are fixed for every 1.x version: a program
 * built against one 1.x runs with any later one.
 */
#ifndef LMPZ_H
#define LMPZ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * LMPZ_API marks what the library exports. On Windows the DLL is built with
 * LMPZ_BUILDING_DLL; a program that links the DLL may define LMPZ_DLL for direct
 * imports (the import library works without it too, and the static library needs it
 * undefined). Elsewhere the library is built with hidden visibility and exports only
 * what carries LMPZ_API.
 */
#ifndef LMPZ_API
#if defined(_WIN32) && defined(LMPZ_BUILDING_DLL)
#define LMPZ_API __declspec(dllexport)
#elif defined(_WIN32) && defined(LMPZ_DLL)
#define LMPZ_API __declspec(dllimport)
#elif defined(__GNUC__) && __GNUC__ >= 4 && !defined(_WIN32)
#define LMPZ_API __attribute__((visibility("default")))
#else
#define LMPZ_API
#endif
#endif

/* ---------------------------------------------------------------------------------- */
/* Version                                                                            */

#define LMPZ_VERSION_MAJOR 1
#define LMPZ_VERSION_MINOR 14
#define LMPZ_VERSION_RELEASE 0
#define LMPZ_VERSION_NUMBER                                                                        \
    (LMPZ_VERSION_MAJOR * 10000 + LMPZ_VERSION_MINOR * 100 + LMPZ_VERSION_RELEASE)

#define LMPZ_STRINGIFY_(x) #x
#define LMPZ_STRINGIFY(x) LMPZ_STRINGIFY_(x)
#define LMPZ_VERSION_STRING                                                                        \
    LMPZ_STRINGIFY(LMPZ_VERSION_MAJOR)                                                             \
    "." LMPZ_STRINGIFY(LMPZ_VERSION_MINOR) "." LMPZ_STRINGIFY(LMPZ_VERSION_RELEASE)

/* The version of the library that runs, which may be later than the header's. */
LMPZ_API unsigned lmpz_version_number(void);
LMPZ_API const char* lmpz_version_string(void);

/* ---------------------------------------------------------------------------------- */
/* Errors                                                                             */

/* The codes keep their numbers in every 1.x version; later versions may add codes. */
typedef enum lmpz_error_code {
    LMPZ_OK = 0,
    LMPZ_ERROR_GENERIC = 1,           /* an unexpected failure inside the library */
    LMPZ_ERROR_PARAMETER = 2,         /* a NULL pointer, a thread count or a type out of range */
    LMPZ_ERROR_MEMORY = 3,            /* memory could not be had */
    LMPZ_ERROR_DST_TOO_SMALL = 4,     /* the destination holds fewer bytes than the result */
    LMPZ_ERROR_TOO_LARGE = 5,         /* a lump, an archive or a WAD of 2 GiB or more */
    LMPZ_ERROR_INDEX = 6,             /* no lump of that index */
    LMPZ_ERROR_OPEN = 7,              /* the file cannot be opened */
    LMPZ_ERROR_READ = 8,              /* the archive cannot be read */
    LMPZ_ERROR_NOT_ARCHIVE = 9,       /* no "LMPZ" at the start, or shorter than a header */
    LMPZ_ERROR_LUMP_COUNT = 10,       /* a negative lump count */
    LMPZ_ERROR_DIRECTORY = 11,        /* the directory does not lie within the file */
    LMPZ_ERROR_STORED_PLACE = 12,     /* a lump's stored bytes lie outside the archive's data */
    LMPZ_ERROR_STORED_SIZE = 13,      /* a lump's stored size does not fit its size */
    LMPZ_ERROR_FLAG_BYTE_AT_END = 14, /* damaged stream: a flag byte with no token after it */
    LMPZ_ERROR_CUT_MATCH = 15,        /* damaged stream: a match cut off by the end */
    LMPZ_ERROR_DISTANCE = 16,         /* damaged stream: a match reaches back before the start */
    LMPZ_ERROR_STAGE_TOO_LONG = 17,   /* damaged stream: a stage is longer than the lump */
    LMPZ_ERROR_STAGE_SHORT = 18,      /* damaged stream: a stage is not longer than the last */
    LMPZ_ERROR_STAGES_SLOW = 19,      /* damaged stream: stages grow too slowly to be real */
    LMPZ_ERROR_LUMP_SOURCE = 20,      /* the read callback failed for a lump */
    LMPZ_ERROR_WRITE = 21,            /* the write callback failed */
    LMPZ_ERROR_COUNT_DIFFERS = 22,    /* verifying: the lump counts differ */
    LMPZ_ERROR_NAME_DIFFERS = 23,     /* verifying: a lump's name differs */
    LMPZ_ERROR_SIZE_DIFFERS = 24,     /* verifying: a lump's size differs */
    LMPZ_ERROR_DATA_DIFFERS = 25,     /* verifying: a lump's bytes differ */
    LMPZ_ERROR_MAX_CODE = 64          /* no code reaches this */
} lmpz_error_code;

/* Non-zero when `result` is an error code rather than a size. */
LMPZ_API int lmpz_is_error(size_t result);

/* The error of `result` (LMPZ_OK when it is a size). */
LMPZ_API lmpz_error_code lmpz_get_error_code(size_t result);

/* A short English text for `result`, never NULL or empty: "no error" when it is not an
 * error code. The text lives as long as the program. */
LMPZ_API const char* lmpz_error_name(size_t result);

/* ---------------------------------------------------------------------------------- */
/* One lump, stored as an archive stores it                                           */

/* The most stored bytes a lump of `size` bytes may take: `size` itself, since a lump
 * that the codec does not shrink is stored unchanged. LMPZ_ERROR_TOO_LARGE when `size`
 * is 2 GiB or more. */
LMPZ_API size_t lmpz_compress_bound(size_t size);

/* Writes into `dst` the stored bytes of the lump `src[0, size)`: the output of as many
 * passes of the codec as each make it strictly shorter (one at most when `fast` is
 * non-zero), or the lump unchanged when the first pass does not shorten it. These are
 * byte for byte the bytes that an archive holds for that lump. Returns their number,
 * or LMPZ_ERROR_DST_TOO_SMALL when `capacity` is below it (lmpz_compress_bound(size)
 * always suffices), LMPZ_ERROR_TOO_LARGE or LMPZ_ERROR_MEMORY. Never writes outside
 * `dst[0, capacity)`. A size of 0 returns 0. `dst` and `src` must not overlap. */
LMPZ_API size_t lmpz_compress_lump(void* dst, size_t capacity, const void* src, size_t size,
                                   int fast);

/* Restores a lump of `size` bytes (its size from the directory) from its `storedSize`
 * stored bytes into `dst`, which holds `size` bytes. Returns `size`, or the error that
 * describes the damage (LMPZ_ERROR_STORED_SIZE, LMPZ_ERROR_FLAG_BYTE_AT_END to
 * LMPZ_ERROR_STAGES_SLOW) or LMPZ_ERROR_MEMORY. Never reads outside
 * `stored[0, storedSize)` nor writes outside `dst[0, size)`; after an error the bytes
 * of `dst` are unspecified. A lump stored in several passes needs scratch memory that
 * grows with what its stages really decode to, up to `size` bytes. */
LMPZ_API size_t lmpz_decompress_lump(void* dst, size_t size, const void* stored, size_t storedSize);

/* ---------------------------------------------------------------------------------- */
/* Reading an archive                                                                 */

typedef struct lmpz_archive lmpz_archive;

/* A lump handed to the library: its name and its size as a WAD directory gives them,
 * and its bytes, either in memory at `data` or, when `data` is NULL, fetched through
 * the read callback. */
typedef struct lmpz_lump {
    char name[8]; /* all 8 bytes are used: pad a shorter name with zero bytes */
    int32_t size; /* 0 or less: a lump without data (the value is kept as given) */
    const void* data;
} lmpz_lump;

/* Opens the archive of the file `path`, reading its header and directory only, and
 * sets `*archive` (NULL after a failure). Fails with LMPZ_ERROR_OPEN, LMPZ_ERROR_READ,
 * LMPZ_ERROR_NOT_ARCHIVE, LMPZ_ERROR_LUMP_COUNT, LMPZ_ERROR_DIRECTORY,
 * LMPZ_ERROR_TOO_LARGE (a file of 2 GiB or more) or LMPZ_ERROR_MEMORY. The memory
 * held follows the directory that the file really holds. A lump whose entry is
 * damaged is reported when it is read, so that the others stay readable. Returns the
 * lump count. The file stays open until lmpz_archive_close. */
LMPZ_API size_t lmpz_archive_open(lmpz_archive** archive, const char* path);

/* As lmpz_archive_open, over the `size` bytes at `data`, which must outlive the
 * archive and stay unchanged. The bytes are not copied. */
LMPZ_API size_t lmpz_archive_open_memory(lmpz_archive** archive, const void* data, size_t size);

/* Releases the archive and closes its file. NULL is fine. */
LMPZ_API void lmpz_archive_close(lmpz_archive* archive);

/* The number of lumps. */
LMPZ_API size_t lmpz_archive_count(const lmpz_archive* archive);

/* The name of lump `index`: up to 8 characters, NUL-ended, valid while the archive is
 * open; NULL past the end. The name ends at the first zero byte of its 8 bytes. */
LMPZ_API const char* lmpz_archive_name(const lmpz_archive* archive, size_t index);

/* The size of lump `index` in bytes (0 for a lump without data, also when its entry
 * gives a negative size); LMPZ_ERROR_INDEX past the end. */
LMPZ_API size_t lmpz_archive_size(const lmpz_archive* archive, size_t index);

/* The number of bytes the archive stores for lump `index`; LMPZ_ERROR_INDEX past the
 * end. */
LMPZ_API size_t lmpz_archive_stored_size(const lmpz_archive* archive, size_t index);

/* The index of the last lump named `name` (up to 8 characters, ASCII letter case
 * ignored), as the game finds a lump: a later lump of a name replaces an earlier one.
 * lmpz_archive_count() when there is none. */
LMPZ_API size_t lmpz_archive_find(const lmpz_archive* archive, const char* name);

/* The entry of lump `index` as the calls below take lumps: all 8 bytes of its name and
 * its size as the directory holds it (also 0 or less), with `data` NULL. Returns the
 * lump's size (as lmpz_archive_size), or LMPZ_ERROR_INDEX. */
LMPZ_API size_t lmpz_archive_entry(const lmpz_archive* archive, size_t index, lmpz_lump* lump);

/* Restores lump `index` into `dst[0, capacity)`. Returns its size, or
 * LMPZ_ERROR_INDEX, LMPZ_ERROR_DST_TOO_SMALL (capacity below the size),
 * LMPZ_ERROR_READ, the error of a damaged entry or stream, or LMPZ_ERROR_MEMORY. May
 * be called on one archive from several threads at once. */
LMPZ_API size_t lmpz_archive_read(const lmpz_archive* archive, size_t index, void* dst,
                                  size_t capacity);

/* ---------------------------------------------------------------------------------- */
/* Whole archives and WADs                                                            */

/* The callbacks of the calls below; `opaque` is handed to each. */
typedef struct lmpz_io {
    void* opaque;
    /* Writes `size` bytes at `offset` of the output; returns 0 when all were written.
     * Called on the calling thread only. */
    int (*write)(void* opaque, uint64_t offset, const void* data, size_t size);
    /* Fills `dst` with the `size` bytes of lump `index`, one whose `data` is NULL;
     * returns 0 when they were all read. Called from several threads at once when
     * more than one thread is asked for. May be NULL when every lump's data is given. */
    int (*read)(void* opaque, size_t index, void* dst, size_t size);
    /* When not NULL: called on the calling thread for every lump, in order, once the
     * lump is done (written, restored or verified); `storedSize` is the number of bytes
     * stored for it. */
    void (*lump_done)(void* opaque, size_t index, size_t storedSize);
} lmpz_io;

#define LMPZ_THREADS_MAX 16

/* The size of the largest archive that `count` lumps can make, or LMPZ_ERROR_TOO_LARGE
 * when it could reach 2 GiB; lmpz_write_archive fails on the same lumps. */
LMPZ_API size_t lmpz_archive_bound(const lmpz_lump* lumps, size_t count);

/* Writes the archive of `count` lumps through io->write, byte for byte as Lumpress
 * writes it for a WAD of these lumps (with `fast`, as its -fast mode): the stored bytes
 * of every lump in order from offset 12, then the directory, and last the 12-byte
 * header at offset 0. A lump whose bytes repeat an earlier one's is not compressed
 * again. Lumps are compressed on `threads` threads; memory stays within about
 * (threads + 2) times the largest lump. Returns the archive's size, or an error:
 * LMPZ_ERROR_PARAMETER, LMPZ_ERROR_TOO_LARGE (nothing written), LMPZ_ERROR_LUMP_SOURCE,
 * LMPZ_ERROR_WRITE or LMPZ_ERROR_MEMORY. When `lump` is not NULL it receives the index
 * of the lump that failed, or `count` when the failure was no lump's (and the count of
 * lumps after a success). */
LMPZ_API size_t lmpz_write_archive(const lmpz_lump* lumps, size_t count, int fast, int threads,
                                   const lmpz_io* io, size_t* lump);

/* The size of the WAD that lmpz_restore_wad writes, or LMPZ_ERROR_TOO_LARGE when it
 * would reach 2 GiB. */
LMPZ_API size_t lmpz_archive_wad_size(const lmpz_archive* archive);

/* Writes the WAD of the archive through io->write, at increasing offsets, so that the
 * output may be a pipe: the header with `type` ("IWAD" or "PWAD": the archive does not
 * record which), the data of every lump in order with no gaps, and the directory last.
 * A WAD laid out this way comes back byte for byte. Lumps are restored on `threads`
 * threads (io->read is not used). Returns the WAD's size, or an error: the damage of a
 * lump, LMPZ_ERROR_READ, LMPZ_ERROR_WRITE, LMPZ_ERROR_TOO_LARGE (nothing written) or
 * LMPZ_ERROR_MEMORY. `lump` receives what it receives from lmpz_write_archive. */
LMPZ_API size_t lmpz_restore_wad(const lmpz_archive* archive, const char* type, int threads,
                                 const lmpz_io* io, size_t* lump);

/* Checks the archive against `count` lumps (a WAD's, say) lump by lump: names (all 8
 * bytes), sizes and bytes, on `threads` threads (io->write is not used). Returns the
 * lump count when they agree, or the first difference in directory order:
 * LMPZ_ERROR_COUNT_DIFFERS, LMPZ_ERROR_NAME_DIFFERS, LMPZ_ERROR_SIZE_DIFFERS or
 * LMPZ_ERROR_DATA_DIFFERS, with `*lump` (when not NULL) set to the lump and `*byte`
 * (when not NULL) to the offset of the first differing byte; or the damage of a lump
 * of the archive, LMPZ_ERROR_READ, LMPZ_ERROR_LUMP_SOURCE or LMPZ_ERROR_MEMORY. */
LMPZ_API size_t lmpz_verify_wad(const lmpz_archive* archive, const lmpz_lump* lumps, size_t count,
                                int threads, const lmpz_io* io, size_t* lump, size_t* byte);

#ifdef __cplusplus
}
#endif

#endif /* LMPZ_H */
