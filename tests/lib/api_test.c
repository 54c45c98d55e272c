/* SPDX-License-Identifier: BSD-2-Clause */
/* The library as a C program sees it: compiled as C99 against lmpz.h alone. Every error
 * code that a call can give is given by some case here, with its name (but for
 * LMPZ_ERROR_MEMORY and LMPZ_ERROR_GENERIC, which no input brings about); buffers one byte
 * short are refused; an archive is written, read from memory and from a file, restored
 * and verified; and two threads read one archive at once. Prints each failed check and
 * exits with 1 when there was one. */
#define _POSIX_C_SOURCE 200809L

#include "lmpz.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Counts what check() and expect_error() found wrong; main() turns it into the exit status. The
   increment is a plain one, so only the main thread may run checks. Reader threads count in their
   own struct instead. */
static int failures = 0;

/* Passes the source text of the condition and the place of the check along, so a message points at
   the failing check and not at check() itself. A failure does not end the run, so later lines
   still execute. */
#define CHECK(condition) check((condition), #condition, __FILE__, __LINE__)

static void check(int holds, const char* what, const char* file, int line) {
    if (!holds) {
        printf("%s:%d: failed: %s\n", file, line, what);
        ++failures;
    }
}

/* The result must be the error `code`, with a name of its own. */
static void expect_error(size_t result, lmpz_error_code code, const char* call) {
    /* Fetched before the result is judged, because the message for a wrong result prints it too; a
       call that wrongly succeeded shows up there as "no error". */
    const char* name = lmpz_error_name(result);
    if (!lmpz_is_error(result) || lmpz_get_error_code(result) != code) {
        printf("%s: expected error %d, got %s (%d)\n", call, (int)code, name,
               (int)lmpz_get_error_code(result));
        ++failures;
        return;
    }
    if (name == NULL || name[0] == '\0' || strcmp(name, "unknown error") == 0 ||
        strcmp(name, "no error") == 0) {
        printf("%s: error %d has no name of its own\n", call, (int)code);
        ++failures;
    }
}

/* The call is spelled out again as text for the message but evaluated just once, so calls with
   side effects can be given here. */
#define EXPECT_ERROR(call, code) expect_error((call), (code), #call)

/* ------------------------------------------------------------------------------------ */
/* Lumps and an archive in memory                                                         */

enum { LumpCount = 5, TextSize = 3000 };

static unsigned char text[TextSize];
static const unsigned char OneByte[1] = {0x61};

/* Fills the text with a 15-character phrase whose letters move up by one every 600 bytes: bytes 0
   to 599 hold the phrase itself, bytes 600 to 1199 hold "uif" where it had "the", and so on up to
   a shift of 4. It must run before a test uses `text`, which is all zeros until then. */
static void make_text(void) {
    size_t i;
    for (i = 0; i < TextSize; ++i) {
        text[i] = (unsigned char)("the quick lump "[i % 15] + (i / 600));
    }
}

/* The lump borrows `data`, which must outlive it. strncpy fills a short name up with zeros, which
   lets the tests compare whole name fields with memcmp, and adds no terminator to a name that
   fills the field. */
static lmpz_lump lump_of(const char* name, int32_t size, const void* data) {
    lmpz_lump lump;
    memset(&lump, 0, sizeof lump);
    strncpy(lump.name, name, sizeof lump.name);
    lump.size = size;
    lump.data = data;
    return lump;
}

/* One lump for each special case: no data, a long text, a single byte, a negative size and a
   second "text" that differs from the first in letter case. The data adds up to 3000 + 1 + 100 =
   3101 bytes, the sum that the size checks below build on. */
static void sample_lumps(lmpz_lump lumps[LumpCount]) {
    lumps[0] = lump_of("START", 0, NULL);
    lumps[1] = lump_of("TEXT", TextSize, text);
    lumps[2] = lump_of("ONE", 1, OneByte);
    lumps[3] = lump_of("NEGATIVE", -5, NULL);
    lumps[4] = lump_of("text", 100, text + 7);
}

/* Starts as {NULL, 0}. `size` is the furthest end written so far, and whoever declares the buffer
   frees `bytes`. */
struct buffer {
    unsigned char* bytes;
    size_t size;
};

/* A write callback that keeps the output in memory. */
static int write_to_buffer(void* opaque, uint64_t offset, const void* data, size_t size) {
    struct buffer* out = (struct buffer*)opaque;
    const size_t end = (size_t)offset + size;
    /* Writes may come in any order. One that ends past the buffer grows it and zeroes the new
       part, so a gap before `offset` holds zeros until it is written; one that ends inside it
       overwrites in place. */
    if (end > out->size) {
        unsigned char* grown = (unsigned char*)realloc(out->bytes, end);
        /* When realloc fails the old block is still valid and still owned by `out`, so nothing is
           lost or leaked; the nonzero return reports the failure. */
        if (grown == NULL) {
            return 1;
        }
        memset(grown + out->size, 0, end - out->size);
        out->bytes = grown;
        out->size = end;
    }
    memcpy(out->bytes + offset, data, size);
    return 0;
}

static int write_fails(void* opaque, uint64_t offset, const void* data, size_t size) {
    (void)opaque;
    (void)offset;
    (void)data;
    (void)size;
    return 1;
}

static int read_fails(void* opaque, size_t index, void* dst, size_t size) {
    (void)opaque;
    (void)index;
    (void)dst;
    (void)size;
    return 1;
}

/* Writes the sample lumps with two threads into a new buffer, whose bytes the caller must free. */
static struct buffer sample_archive(int fast) {
    lmpz_lump lumps[LumpCount];
    struct buffer out = {NULL, 0};
    lmpz_io io;
    /* A value that no correct call leaves here: success must set it to the number of lumps, so a
       call that never touches it fails the check below. */
    size_t lump = 99;
    size_t result;
    sample_lumps(lumps);
    memset(&io, 0, sizeof io);
    io.opaque = &out;
    io.write = write_to_buffer;
    result = lmpz_write_archive(lumps, LumpCount, fast, 2, &io, &lump);
    CHECK(!lmpz_is_error(result) && result == out.size);
    CHECK(lump == LumpCount);
    return out;
}

/* Writes the lowest byte first whatever the byte order of the machine. The shifts work on unsigned
   bits, so negative values are fine: -1 becomes FF FF FF FF. */
static void put_int32(unsigned char* at, int32_t value) {
    const uint32_t bits = (uint32_t)value;
    at[0] = (unsigned char)bits;
    at[1] = (unsigned char)(bits >> 8);
    at[2] = (unsigned char)(bits >> 16);
    at[3] = (unsigned char)(bits >> 24);
}

static int32_t get_int32(const unsigned char* at) {
    /* Each byte is widened to uint32_t before its shift, since an int shifted by 24 could run into
       its sign bit. */
    return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 |
                     (uint32_t)at[3] << 24);
}

/* ------------------------------------------------------------------------------------ */
/* Cases                                                                                  */

static void test_version(void) {
    CHECK(lmpz_version_number() == LMPZ_VERSION_NUMBER);
    CHECK(strcmp(lmpz_version_string(), LMPZ_VERSION_STRING) == 0);
    CHECK(!lmpz_is_error(0) && strcmp(lmpz_error_name(0), "no error") == 0);
    /* An ordinary size is no error, so its code is LMPZ_OK. */
    CHECK(lmpz_get_error_code(12345) == LMPZ_OK);
}

static void test_one_lump(void) {
    unsigned char stored[TextSize];
    unsigned char restored[TextSize];
    const size_t length = lmpz_compress_lump(stored, sizeof stored, text, TextSize, 0);
    /* Overwrites the result of the normal mode, of which only the length is kept. The text must be
       one that further passes still shorten, or `length < fast` would not hold. */
    const size_t fast = lmpz_compress_lump(stored, sizeof stored, text, TextSize, 1);
    CHECK(!lmpz_is_error(length) && !lmpz_is_error(fast) && length < fast && fast < TextSize);
    /* The bound is no more than the size itself, because a lump that does not shrink is stored
       unchanged. */
    CHECK(lmpz_compress_bound(TextSize) == TextSize);
    /* The stored bytes of the fast mode are in `stored` now. */
    CHECK(lmpz_decompress_lump(restored, TextSize, stored, fast) == TextSize);
    CHECK(memcmp(restored, text, TextSize) == 0);
    EXPECT_ERROR(lmpz_compress_lump(stored, fast - 1, text, TextSize, 1), LMPZ_ERROR_DST_TOO_SMALL);
    /* A lump that a pass cannot shrink is stored as it is. */
    CHECK(lmpz_compress_lump(stored, 1, OneByte, 1, 0) == 1 && stored[0] == 0x61);
    CHECK(lmpz_compress_lump(stored, 0, text, 0, 0) == 0);
    /* Sizes are int32_t in the format, so the first size beyond that range must be refused. */
    EXPECT_ERROR(lmpz_compress_bound((size_t)INT32_MAX + 1), LMPZ_ERROR_TOO_LARGE);
    EXPECT_ERROR(lmpz_compress_lump(NULL, 10, text, 10, 0), LMPZ_ERROR_PARAMETER);
}

/* Streams that are damaged in one way each, as the stored bytes of a lump of `size`. */
static void test_damaged_streams(void) {
    /* A stream is a flag byte followed by up to eight tokens, its highest bit standing for the
       first one. A clear bit means one literal byte, a set bit a match of two bytes. Here a flag
       byte comes with no token after it. */
    static const unsigned char FlagOnly[] = {0x00};
    /* The flag announces a match, but only one of its two bytes is there. */
    static const unsigned char CutMatch[] = {0x80, 0x01};
    /* A match as the very first token has no output to copy from, so even the shortest distance
       reaches too far. */
    static const unsigned char TooFar[] = {0x80, 0x00, 0x00};
    /* Two literals under one flag byte: three stored bytes decode to two, and a stage that does
       not grow can never lead up to the lump's size. */
    static const unsigned char Shrinking[] = {0x00, 'a', 'b'};
    /* "hello hello hello": 17 bytes from 15. */
    static const unsigned char Hello[] = {0x02, 'h', 'e',  'l', 'l', 'o', ' ', 0xA5,
                                          0x00, 'h', 0x00, 'e', 'l', 'l', 'o'};
    unsigned char out[32];
    EXPECT_ERROR(lmpz_decompress_lump(out, 10, FlagOnly, 1), LMPZ_ERROR_FLAG_BYTE_AT_END);
    EXPECT_ERROR(lmpz_decompress_lump(out, 10, CutMatch, 2), LMPZ_ERROR_CUT_MATCH);
    EXPECT_ERROR(lmpz_decompress_lump(out, 10, TooFar, 3), LMPZ_ERROR_DISTANCE);
    EXPECT_ERROR(lmpz_decompress_lump(out, 5, Shrinking, 3), LMPZ_ERROR_STAGE_SHORT);
    /* The stream yields 17 bytes, one more than the lump is said to have. */
    EXPECT_ERROR(lmpz_decompress_lump(out, 16, Hello, sizeof Hello), LMPZ_ERROR_STAGE_TOO_LONG);
    /* Stored bytes may not outnumber the lump's own (11 against 10), nor may a lump with data have
       none, as in the next call. */
    EXPECT_ERROR(lmpz_decompress_lump(out, 10, Hello, 11), LMPZ_ERROR_STORED_SIZE);
    EXPECT_ERROR(lmpz_decompress_lump(out, 10, Hello, 0), LMPZ_ERROR_STORED_SIZE);
    /* Traced: flag 02 marks the seventh token as a match. Six literals give "hello ". In A5 00 the
       low five bits hold length - 1 = 5 and the bits above them distance - 1 = 5, so six bytes are
       copied from six back. The literal 'h' and, under flag 00, "ello" follow: 6 + 6 + 1 + 4 = 17. */
    CHECK(lmpz_decompress_lump(out, 17, Hello, sizeof Hello) == 17);
    CHECK(memcmp(out, "hello hello hello", 17) == 0);
}

/* A stream a few bytes shorter than `block`: literals, but for as few matches of 32 zeros
 * at distance 32 as make it shorter, placed where 64 zeros end. Returns its length, or 0
 * when the block has too few runs of zeros. */
static size_t slightly_shorter(const unsigned char* block, size_t size, unsigned char* stream) {
    size_t matches = 0;
    size_t length = 0;
    size_t flag_at = 0;
    size_t tokens = 0;
    size_t i = 0;
    size_t run = 0;
    size_t* zeros_ending_at = (size_t*)malloc(size * sizeof *zeros_ending_at);
    /* Finds the fewest matches that make the stream shorter. Each one puts 2 bytes in place of 32
       literals, saving 30 bytes and 31 tokens, and each eight tokens begun cost a flag byte. For
       65536 bytes, 241 matches give 65536 - 7230 + 7259 = 65565, still too long, and 242 give
       65536 - 7260 + 7255 = 65531. */
    while (size - 30 * matches + (size - 31 * matches + 7) / 8 >= size) {
        ++matches;
    }
    for (i = 0; i < size; ++i) {
        /* Each entry is the length of the run of zeros that ends at that byte, which answers the
           question about 64 zeros below with one lookup. */
        run = block[i] == 0 ? run + 1 : 0;
        zeros_ending_at[i] = run;
    }
    for (i = 0; i < size; ++tokens) {
        if (tokens % 8 == 0) {
            /* The flag byte goes before its eight tokens but is known only after them, so its
               place is kept and the bits are set as matches are chosen. */
            flag_at = length;
            stream[length++] = 0;
        }
        /* A run of 64 zeros ending at i + 31 covers the 32 bytes to be written and the 32 before
           them, so i is at least 32 and the match copies zeros from inside the output. The size
           test must come first, as it keeps the index inside the array. */
        if (matches > 0 && i + 32 <= size && zeros_ending_at[i + 31] >= 64) {
            stream[flag_at] = (unsigned char)(stream[flag_at] | 0x80 >> (tokens % 8));
            stream[length++] = 0xFF; /* distance 32, length 32 */
            stream[length++] = 0x03;
            i += 32;
            --matches;
        } else {
            stream[length++] = block[i++];
        }
    }
    free(zeros_ending_at);
    /* Matches left over mean the stream did not get shorter, so its length is of no use. */
    return matches == 0 ? length : 0;
}

/* Twenty stages of zeros that each grow by a few bytes: work far beyond what the lump
 * could need, refused before it is done. */
static void test_slowly_growing_stages(void) {
    /* Room holds the worst case, literals only: 65536 bytes and 8192 flag bytes, with one to
       spare. */
    enum { Size = 64 * 1024, Room = Size + Size / 8 + 1 };
    unsigned char* stage = (unsigned char*)calloc(Room, 1);
    unsigned char* next = (unsigned char*)calloc(Room, 1);
    unsigned char* out = (unsigned char*)malloc(Size);
    size_t length = Size;
    int i;
    /* Works backwards from the lump: each round encodes the stage before it, so the last stream
       made is what would be stored, and decoding it climbs back through all twenty. */
    for (i = 0; i < 20 && length > 0; ++i) {
        /* The two buffers change places each round, since slightly_shorter() reads one while it
           writes the other. */
        unsigned char* swap = stage;
        length = slightly_shorter(stage, length, next);
        stage = next;
        next = swap;
    }
    CHECK(length > 0);
    /* Every stage is a valid stream and grows, so none of the errors for a damaged stream applies.
       What is refused is the sum of the work: twenty stages of nearly 64 KiB each for one lump of
       64 KiB. */
    EXPECT_ERROR(lmpz_decompress_lump(out, Size, stage, length), LMPZ_ERROR_STAGES_SLOW);
    free(stage);
    free(next);
    free(out);
}

/* Everything a reader sees of the sample archive. */
static void check_sample_archive(const lmpz_archive* archive) {
    lmpz_lump lumps[LumpCount];
    unsigned char out[TextSize];
    lmpz_lump entry;
    size_t i;
    sample_lumps(lumps);
    CHECK(lmpz_archive_count(archive) == LumpCount);
    for (i = 0; i < LumpCount; ++i) {
        /* A negative size means no data. The reader reports 0 for such a lump, while its entry
           must still give the original -5. */
        const size_t size = lumps[i].size > 0 ? (size_t)lumps[i].size : 0;
        /* Bounded at 8 because a name such as "NEGATIVE" fills its field and has no terminator
           there. */
        CHECK(strncmp(lmpz_archive_name(archive, i), lumps[i].name, 8) == 0);
        CHECK(lmpz_archive_size(archive, i) == size);
        CHECK(lmpz_archive_entry(archive, i, &entry) == size);
        CHECK(memcmp(entry.name, lumps[i].name, 8) == 0 && entry.size == lumps[i].size);
        CHECK(lmpz_archive_read(archive, i, out, size) == size);
        CHECK(size == 0 || memcmp(out, lumps[i].data, size) == 0);
        CHECK(size == 0 || !lmpz_is_error(lmpz_archive_stored_size(archive, i)));
        /* For an empty lump `size - 1` would wrap around to a huge room instead of one a byte
           short. */
        if (size > 0) {
            EXPECT_ERROR(lmpz_archive_read(archive, i, out, size - 1), LMPZ_ERROR_DST_TOO_SMALL);
        }
    }
    /* The last lump of a name, in any letter case. */
    CHECK(lmpz_archive_find(archive, "TEXT") == 4);
    CHECK(lmpz_archive_find(archive, "one") == 2);
    /* A name that is not found gives the number of lumps, one past the last valid index. The next
       name has nine characters, more than a lump name can have, and must not match by its
       beginning. */
    CHECK(lmpz_archive_find(archive, "MISSING") == LumpCount);
    CHECK(lmpz_archive_find(archive, "TEXTTEXTX") == LumpCount);
    /* The call that returns a pointer reports a bad index with NULL; those that return a size use
       an error code. */
    CHECK(lmpz_archive_name(archive, LumpCount) == NULL);
    EXPECT_ERROR(lmpz_archive_size(archive, LumpCount), LMPZ_ERROR_INDEX);
    EXPECT_ERROR(lmpz_archive_read(archive, LumpCount, out, sizeof out), LMPZ_ERROR_INDEX);
}

static void test_archive_in_memory_and_in_a_file(void) {
    struct buffer archive_bytes = sample_archive(0);
    /* An array and not a pointer to a literal, because mkstemp writes the final name over the X's. */
    char path[] = "/tmp/lmpz-api-test-XXXXXX";
    const int descriptor = mkstemp(path);
    lmpz_archive* archive = NULL;
    unsigned char out[TextSize];
    CHECK(lmpz_archive_open_memory(&archive, archive_bytes.bytes, archive_bytes.size) == LumpCount);
    check_sample_archive(archive);
    lmpz_archive_close(archive);

    CHECK(descriptor >= 0 && write(descriptor, archive_bytes.bytes, archive_bytes.size) ==
                                 (ssize_t)archive_bytes.size);
    CHECK(lmpz_archive_open(&archive, path) == LumpCount);
    check_sample_archive(archive);
    /* Data that goes missing under an open archive cannot be read. */
    CHECK(ftruncate(descriptor, 20) == 0);
    /* The 20 bytes left are the 12-byte header and 8 more, too few for TEXT's stored bytes. */
    EXPECT_ERROR(lmpz_archive_read(archive, 1, out, sizeof out), LMPZ_ERROR_READ);
    lmpz_archive_close(archive);
    lmpz_archive_close(NULL);
    close(descriptor);
    unlink(path);
    EXPECT_ERROR(lmpz_archive_open(&archive, path), LMPZ_ERROR_OPEN);
    /* The pointer still held the archive closed above, so this shows that a failed open resets it. */
    CHECK(archive == NULL);
    free(archive_bytes.bytes);
}

/* Headers and entries that lie, one kind each. */
static void test_damaged_archives(void) {
    struct buffer good = sample_archive(1);
    unsigned char* bytes = (unsigned char*)malloc(good.size);
    /* The header is 12 bytes, with the number of lumps at byte 4 and the directory's offset at
       byte 8. */
    const int32_t directory = get_int32(good.bytes + 8);
    lmpz_archive* archive = NULL;
    unsigned char out[TextSize];

    /* One byte short of a header. */
    EXPECT_ERROR(lmpz_archive_open_memory(&archive, good.bytes, 11), LMPZ_ERROR_NOT_ARCHIVE);
    memcpy(bytes, good.bytes, good.size);
    bytes[0] = 'W';
    EXPECT_ERROR(lmpz_archive_open_memory(&archive, bytes, good.size), LMPZ_ERROR_NOT_ARCHIVE);
    memcpy(bytes, good.bytes, good.size);
    put_int32(bytes + 4, -1);
    EXPECT_ERROR(lmpz_archive_open_memory(&archive, bytes, good.size), LMPZ_ERROR_LUMP_COUNT);
    /* Only the count changes, so the earlier copy serves again: 100 entries would take 2000 bytes
       where the five real ones take 100. */
    put_int32(bytes + 4, 100);
    EXPECT_ERROR(lmpz_archive_open_memory(&archive, bytes, good.size), LMPZ_ERROR_DIRECTORY);
    CHECK(archive == NULL);

    /* A damaged entry leaves the others readable. */
    memcpy(bytes, good.bytes, good.size);
    put_int32(bytes + directory + (size_t)20 * 1, 1000000); /* TEXT's data offset */
    /* An entry is 20 bytes long, with the data offset at 0 and the stored size at 8. Two stored
       bytes are more than the one byte ONE has. Opening still succeeds, as such damage is reported
       only when the lump is read. */
    put_int32(bytes + directory + (size_t)20 * 2 + 8, 2);   /* ONE's stored size */
    CHECK(lmpz_archive_open_memory(&archive, bytes, good.size) == LumpCount);
    EXPECT_ERROR(lmpz_archive_read(archive, 1, out, sizeof out), LMPZ_ERROR_STORED_PLACE);
    EXPECT_ERROR(lmpz_archive_read(archive, 2, out, sizeof out), LMPZ_ERROR_STORED_SIZE);
    CHECK(lmpz_archive_read(archive, 4, out, sizeof out) == 100 && memcmp(out, text + 7, 100) == 0);
    lmpz_archive_close(archive);
    free(bytes);
    free(good.bytes);
}

static void test_writing_and_its_failures(void) {
    lmpz_lump lumps[LumpCount];
    lmpz_lump too_large[2];
    struct buffer out = {NULL, 0};
    lmpz_io io;
    size_t lump = 0;
    sample_lumps(lumps);
    memset(&io, 0, sizeof io);
    io.write = write_fails;
    EXPECT_ERROR(lmpz_write_archive(lumps, LumpCount, 0, 1, &io, &lump), LMPZ_ERROR_WRITE);
    CHECK(lump == 1); /* the first lump with data */
    EXPECT_ERROR(lmpz_write_archive(lumps, LumpCount, 0, 1, NULL, &lump), LMPZ_ERROR_PARAMETER);
    EXPECT_ERROR(lmpz_write_archive(lumps, LumpCount, 0, LMPZ_THREADS_MAX + 1, &io, NULL),
                 LMPZ_ERROR_PARAMETER);
    io.opaque = &out;
    io.write = write_to_buffer;
    /* A lump without its data needs the read callback. */
    lumps[2].data = NULL;
    io.read = read_fails;
    EXPECT_ERROR(lmpz_write_archive(lumps, LumpCount, 0, 2, &io, &lump), LMPZ_ERROR_LUMP_SOURCE);
    CHECK(lump == 2);
    /* The data alone comes to exactly INT32_MAX; the header and the two directory entries push the
       archive past it. Neither lump has data and the read callback fails, so LMPZ_ERROR_TOO_LARGE
       also shows that sizes are judged before any lump is read. */
    too_large[0] = lump_of("BIG", INT32_MAX - 100, NULL);
    too_large[1] = lump_of("BIGGER", 100, NULL);
    EXPECT_ERROR(lmpz_archive_bound(too_large, 2), LMPZ_ERROR_TOO_LARGE);
    EXPECT_ERROR(lmpz_write_archive(too_large, 2, 0, 1, &io, &lump), LMPZ_ERROR_TOO_LARGE);
    CHECK(lump == 2);
    /* Header, five entries and the data unshortened: 12 + 100 + 3101 = 3213. The negative size
       adds nothing, and ONE counts although its data is missing, because only sizes matter here. */
    CHECK(lmpz_archive_bound(lumps, LumpCount) == 12 + 20 * LumpCount + TextSize + 1 + 100);
    free(out.bytes);
}

/* The WAD restored from the sample archive: its lumps in order, a directory at the end. */
static void test_restoring_and_verifying(void) {
    struct buffer archive_bytes = sample_archive(0);
    struct buffer wad = {NULL, 0};
    lmpz_archive* archive = NULL;
    lmpz_lump lumps[LumpCount];
    unsigned char changed[100];
    lmpz_io io;
    size_t lump = 0;
    size_t byte = 0;
    sample_lumps(lumps);
    memset(&io, 0, sizeof io);
    io.opaque = &wad;
    io.write = write_to_buffer;
    CHECK(lmpz_archive_open_memory(&archive, archive_bytes.bytes, archive_bytes.size) == LumpCount);
    /* A WAD entry takes 16 bytes, so the size is 12 + 3101 + 80 = 3193, with the directory at 12 +
       3101 = 3113. */
    CHECK(lmpz_archive_wad_size(archive) == 12 + TextSize + 1 + 100 + 16 * LumpCount);
    CHECK(lmpz_restore_wad(archive, "PWAD", 2, &io, &lump) == lmpz_archive_wad_size(archive));
    CHECK(wad.size == lmpz_archive_wad_size(archive) && memcmp(wad.bytes, "PWAD", 4) == 0);
    CHECK(get_int32(wad.bytes + 4) == LumpCount && get_int32(wad.bytes + 8) == 12 + 3101);
    CHECK(memcmp(wad.bytes + 12, text, TextSize) == 0);
    /* The fourth entry's size field, 4 bytes into it: the negative size comes back as it was and
       not as 0. */
    CHECK(get_int32(wad.bytes + 12 + 3101 + (size_t)16 * 3 + 4) == -5);
    EXPECT_ERROR(lmpz_restore_wad(archive, "WAD2", 2, &io, &lump), LMPZ_ERROR_PARAMETER);
    io.write = write_fails;
    EXPECT_ERROR(lmpz_restore_wad(archive, "IWAD", 1, &io, &lump), LMPZ_ERROR_WRITE);

    CHECK(lmpz_verify_wad(archive, lumps, LumpCount, 2, NULL, &lump, &byte) == LumpCount);
    EXPECT_ERROR(lmpz_verify_wad(archive, lumps, 4, 2, NULL, &lump, &byte),
                 LMPZ_ERROR_COUNT_DIFFERS);
    lumps[2].name[0] = 'T';
    EXPECT_ERROR(lmpz_verify_wad(archive, lumps, LumpCount, 2, NULL, &lump, &byte),
                 LMPZ_ERROR_NAME_DIFFERS);
    CHECK(lump == 2);
    /* The lumps are reset between cases so that each call meets a single difference. */
    sample_lumps(lumps);
    /* Both sizes mean a lump without data, yet verifying compares the numbers themselves. */
    lumps[3].size = -6;
    EXPECT_ERROR(lmpz_verify_wad(archive, lumps, LumpCount, 2, NULL, &lump, &byte),
                 LMPZ_ERROR_SIZE_DIFFERS);
    CHECK(lump == 3);
    sample_lumps(lumps);
    memcpy(changed, text + 7, sizeof changed);
    /* One flipped bit in a copy, since `text` is shared by the other tests. The position reported
       counts from the start of the lump, hence 42. */
    changed[42] ^= 1;
    lumps[4].data = changed;
    EXPECT_ERROR(lmpz_verify_wad(archive, lumps, LumpCount, 2, NULL, &lump, &byte),
                 LMPZ_ERROR_DATA_DIFFERS);
    CHECK(lump == 4 && byte == 42);
    /* With no data and no callbacks to fetch it, the lump cannot be compared at all. */
    lumps[4].data = NULL;
    EXPECT_ERROR(lmpz_verify_wad(archive, lumps, LumpCount, 2, NULL, &lump, &byte),
                 LMPZ_ERROR_LUMP_SOURCE);
    lmpz_archive_close(archive);
    free(wad.bytes);
    free(archive_bytes.bytes);
}

/* ------------------------------------------------------------------------------------ */
/* Two threads reading one archive                                                        */

struct reader {
    const lmpz_archive* archive;
    /* Written by the one thread that owns this struct and read by the main thread after the join,
       so it needs no lock. */
    int mismatches;
};

/* Makes 200 rounds over the five lumps, 1000 reads per thread. The buffer and the expected lumps
   are its own, so the archive and the constant sample data are all that the threads share. */
static void* read_every_lump_often(void* opaque) {
    struct reader* reader = (struct reader*)opaque;
    lmpz_lump lumps[LumpCount];
    unsigned char out[TextSize];
    int round;
    size_t i;
    sample_lumps(lumps);
    for (round = 0; round < 200; ++round) {
        for (i = 0; i < LumpCount; ++i) {
            const size_t size = lumps[i].size > 0 ? (size_t)lumps[i].size : 0;
            if (lmpz_archive_read(reader->archive, i, out, sizeof out) != size ||
                (size > 0 && memcmp(out, lumps[i].data, size) != 0)) {
                ++reader->mismatches;
            }
        }
    }
    return NULL;
}

static void test_two_threads_read_one_archive(void) {
    struct buffer archive_bytes = sample_archive(0);
    char path[] = "/tmp/lmpz-api-test-XXXXXX";
    const int descriptor = mkstemp(path);
    lmpz_archive* archive = NULL;
    struct reader readers[2];
    pthread_t threads[2];
    int i;
    CHECK(descriptor >= 0 && write(descriptor, archive_bytes.bytes, archive_bytes.size) ==
                                 (ssize_t)archive_bytes.size);
    CHECK(lmpz_archive_open(&archive, path) == LumpCount);
    for (i = 0; i < 2; ++i) {
        readers[i].archive = archive;
        readers[i].mismatches = 0;
        CHECK(pthread_create(&threads[i], NULL, read_every_lump_often, &readers[i]) == 0);
    }
    for (i = 0; i < 2; ++i) {
        /* The join must come before the count is read, and both joins before the archive is
           closed, since the threads read from it until they end. */
        pthread_join(threads[i], NULL);
        CHECK(readers[i].mismatches == 0);
    }
    lmpz_archive_close(archive);
    close(descriptor);
    unlink(path);
    free(archive_bytes.bytes);
}

int main(void) {
    /* Comes first because the tests after it compress, compare or archive the text. */
    make_text();
    test_version();
    test_one_lump();
    test_damaged_streams();
    test_slowly_growing_stages();
    test_archive_in_memory_and_in_a_file();
    test_damaged_archives();
    test_writing_and_its_failures();
    test_restoring_and_verifying();
    test_two_threads_read_one_archive();
    /* The first format has no conversion, so printf evaluates the count and ignores it. */
    printf(failures == 0 ? "every check passed\n" : "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
