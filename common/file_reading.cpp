// SPDX-License-Identifier: BSD-2-Clause
#include "file_reading.h"

#include "file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

// Reads exact byte ranges from open files, with one implementation for Windows and one for POSIX
// behind the same signatures. ReadAt checks the range and passes it to ReadAtOffset, which repeats
// partial reads until the count is met. Nothing is kept between calls, so the caller must hold the
// file open throughout.
FileHandle OpenForReading(const std::string& name) {
    return FileHandle(OpenNamedFile(name, "rb"));
}

#ifdef _WIN32

int64_t SizeOfOpenFile(std::FILE* file) {
    return _filelengthi64(_fileno(file));
}

bool ReadAtOffset(std::FILE* file, int64_t offset, uint8_t* bytes, size_t count) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    while (count > 0) {
        // The offset rides in the OVERLAPPED block; the handle's own position is not used.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // ReadFile counts in 32 bits, so large requests go in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const auto asked = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle, bytes, asked, &got, &at) || got == 0) {
            return false;
        }
        bytes += got;
        offset += got;
        count -= got;
    }
    return true;
}

#else

int64_t SizeOfOpenFile(std::FILE* file) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        return -1;
    }
    return static_cast<int64_t>(status.st_size);
}

bool ReadAtOffset(std::FILE* file, int64_t offset, uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = pread(fileno(file), bytes, count, static_cast<off_t>(offset));
        // A signal came before any byte was read, so the same range is asked for again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means end of file; retrying it would loop forever.
        if (got <= 0) {
            return false;
        }
        bytes += got;
        offset += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

#endif

bool ReadAt(std::FILE* file, int64_t offset, uint8_t* bytes, int64_t count) {
    if (count == 0) {
        return true;
    }
    // Offset -1 passes with count 0, settled above, but fails with count 1. A negative count would
    // become a huge size_t below.
    if (offset < 0 || offset > INT32_MAX || count < 0) {
        return false;
    }
    return ReadAtOffset(file, offset, bytes, static_cast<size_t>(count));
}
