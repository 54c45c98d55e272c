/* SPDX-License-Identifier: BSD-2-Clause */
/*
 * lmpz_list: lists the lumps of an LMPZ archive, or extracts one of them by name.
 *
 *   lmpz_list ARCHIVE               one line per lump: index, name, size, stored size
 *   lmpz_list ARCHIVE NAME OUTPUT   writes the bytes of the lump NAME to the file OUTPUT
 *
 * A lump is found as the game finds it: the last lump of that name, the letter case
 * ignored. The program is built as any program that uses liblmpz is, against lmpz.h
 * alone, in C99: the Makefile beside it through pkg-config,
 *
 *   cc -std=c99 lmpz_list.c -o lmpz_list $(pkg-config --cflags --libs lmpz)
 *
 * and the CMakeLists.txt through find_package(lmpz CONFIG).
 *
 * The library takes file names as the system spells them in bytes, and in UTF-8 on
 * Windows, where main() receives its arguments in the ANSI code page: a Windows program
 * that must open names outside that code page takes them with wmain() and converts them
 * (WideCharToMultiByte with CP_UTF8) before it calls lmpz_archive_open.
 */
#include <lmpz.h>

#include <stdio.h>
#include <stdlib.h>

static int fail(const char* what, size_t error) {
    fprintf(stderr, "lmpz_list: %s: %s\n", what, lmpz_error_name(error));
    return 1;
}

static void list_lumps(const lmpz_archive* archive) {
    const size_t count = lmpz_archive_count(archive);
    for (size_t index = 0; index < count; index++) {
        printf("%5zu %-8s %10zu %10zu\n", index, lmpz_archive_name(archive, index),
               lmpz_archive_size(archive, index), lmpz_archive_stored_size(archive, index));
    }
}

static int write_file(const char* path, const unsigned char* bytes, size_t size) {
    FILE* file = fopen(path, "wb");
    if (file == NULL) {
        perror(path);
        return 1;
    }
    const int written = fwrite(bytes, 1, size, file) == size;
    if (fclose(file) != 0 || !written) {
        perror(path);
        return 1;
    }
    return 0;
}

static int extract_lump(const lmpz_archive* archive, const char* name, const char* path) {
    const size_t index = lmpz_archive_find(archive, name);
    if (index == lmpz_archive_count(archive)) {
        fprintf(stderr, "lmpz_list: no lump is named %s\n", name);
        return 1;
    }
    const size_t size = lmpz_archive_size(archive, index);
    /* A lump without data still gets its empty file; malloc(0) may give NULL. */
    unsigned char* bytes = malloc(size > 0 ? size : 1);
    if (bytes == NULL) {
        fprintf(stderr, "lmpz_list: no memory for the %zu bytes of %s\n", size, name);
        return 1;
    }
    const size_t read = lmpz_archive_read(archive, index, bytes, size);
    const int status = lmpz_is_error(read) ? fail(name, read) : write_file(path, bytes, size);
    free(bytes);
    return status;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        fprintf(stderr, "usage: lmpz_list ARCHIVE\n"
                        "       lmpz_list ARCHIVE NAME OUTPUT\n");
        return 2;
    }
    lmpz_archive* archive = NULL;
    const size_t opened = lmpz_archive_open(&archive, argv[1]);
    if (lmpz_is_error(opened)) {
        return fail(argv[1], opened);
    }
    int status = 0;
    if (argc == 2) {
        list_lumps(archive);
    } else {
        status = extract_lump(archive, argv[2], argv[3]);
    }
    lmpz_archive_close(archive);
    return status;
}
