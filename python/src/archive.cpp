// SPDX-License-Identifier: BSD-2-Clause
#include "archive.h"

#include "output_file.h"
#include "wad_input.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// The archive's text for a failure that belongs to one of its lumps, or to none.
[[noreturn]] void FailAtLump(const lmpz_archive* archive, size_t result, size_t lump,
                             std::optional<size_t> byte = std::nullopt) {
    // Callers start their lump at SIZE_MAX, so a failure that the library ties to no lump arrives
    // here past the count and is thrown without context, index or byte.
    if (lump >= lmpz_archive_count(archive)) {
        throw LibraryFailure{result, "", std::nullopt, std::nullopt};
    }
    const char* name = lmpz_archive_name(archive, lump);
    std::string context = LumpLabel(lump, name, std::strlen(name));
    if (byte) {
        context += ", byte " + std::to_string(*byte);
    }
    throw LibraryFailure{result, context, lump, byte};
}

std::string WadType(py::handle type) {
    std::string text = NameArgument(type);
    if (text != "IWAD" && text != "PWAD") {
        throw py::value_error("type must be \"IWAD\" or \"PWAD\", not " +
                              py::repr(type).cast<std::string>());
    }
    return text;
}

} // namespace

Archive::Archive(const std::string& path) {
    Checked(Unlocked([&] { return lmpz_archive_open(&archive_, path.c_str()); }), path);
}

// The view is moved into memory_ first and the pointer is taken from there, so the archive reads
// bytes that this object holds for as long as it is open.
Archive::Archive(ByteView bytes) : memory_(std::move(bytes)) {
    Checked(Unlocked([&] {
                return lmpz_archive_open_memory(&archive_, memory_->Data(), memory_->Size());
            }),
            "");
}

Archive::~Archive() {
    lmpz_archive_close(archive_);
}

template <typename Call> auto Archive::WithArchive(Call call) const {
    // The lock is taken before archive_ is tested: a Close() between the test and the call would
    // leave `call` with a closed archive.
    std::shared_lock<std::shared_mutex> using_archive(lock_);
    if (archive_ == nullptr) {
        throw py::value_error("I/O operation on a closed archive");
    }
    return call(static_cast<const lmpz_archive*>(archive_));
}

// The interpreter's lock is released outermost, so lock_ is taken after that and let go before the
// thread waits to get the interpreter's lock back. Nesting them the other way round could leave
// Close() and a returning call waiting on each other. The ValueError of WithArchive may be thrown
// in here, as py::value_error is a plain C++ exception until pybind11 translates it.
template <typename Call> auto Archive::Released(Call call) const {
    return Unlocked([&] { return WithArchive(call); });
}

size_t Archive::Count() const {
    return WithArchive(lmpz_archive_count);
}

size_t Archive::IndexOf(py::handle index) const {
    const Py_ssize_t given = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
    // -1 is both the error return and a valid index, so only a pending Python error tells them
    // apart. An integer too large for Py_ssize_t raises IndexError here instead of being clipped.
    if (given == -1 && PyErr_Occurred()) {
        throw py::error_already_set();
    }
    const auto count = static_cast<Py_ssize_t>(Count());
    // With 5 lumps, -1 becomes 4 and -5 becomes 0, while -6 becomes -1 and is refused below. The
    // message shows the index as the caller gave it.
    const Py_ssize_t position = given < 0 ? given + count : given;
    if (position < 0 || position >= count) {
        throw py::index_error("lump index " + std::to_string(given) + " out of range (" +
                              std::to_string(count) + " lumps)");
    }
    return static_cast<size_t>(position);
}

LumpInfo Archive::Lump(py::handle index) const {
    const size_t at = IndexOf(index);
    return WithArchive([at](const lmpz_archive* archive) {
        lmpz_lump entry{};
        lmpz_archive_entry(archive, at, &entry);
        return LumpInfo{at, NameText(entry.name, sizeof entry.name),
                        py::bytes(entry.name, sizeof entry.name), lmpz_archive_size(archive, at),
                        lmpz_archive_stored_size(archive, at)};
    });
}

py::list Archive::Lumps() const {
    py::list lumps;
    const size_t count = Count();
    for (size_t index = 0; index < count; ++index) {
        lumps.append(Lump(py::int_(index)));
    }
    return lumps;
}

size_t Archive::IndexOfName(const std::string& name) const {
    // The name goes to the library as a C string, which would end at the zero byte: "AB\0CD" would
    // find a lump named "AB".
    if (name.find('\0') != std::string::npos) {
        throw py::value_error("a lump name to look for holds no zero byte");
    }
    return WithArchive(
        [&name](const lmpz_archive* archive) { return lmpz_archive_find(archive, name.c_str()); });
}

bool Archive::Contains(py::handle name) const {
    return Find(name).has_value();
}

std::optional<size_t> Archive::Find(py::handle name) const {
    const size_t index = IndexOfName(NameArgument(name));
    return index < Count() ? std::optional<size_t>(index) : std::nullopt;
}

py::bytes Archive::Read(py::handle key) const {
    size_t index = 0;
    if (PyUnicode_Check(key.ptr()) || PyBytes_Check(key.ptr())) {
        const std::optional<size_t> found = Find(key);
        if (!found) {
            throw py::key_error(py::repr(key).cast<std::string>());
        }
        index = *found;
    } else {
        index = IndexOf(key);
    }
    const size_t size = Checked(WithArchive([index](const lmpz_archive* archive) {
                                    return lmpz_archive_size(archive, index);
                                }),
                                "");
    // The bytes object is made while the interpreter's lock is held. The unlocked read then uses
    // only its raw buffer, which no other Python code can see before this method returns.
    py::bytes lump = NewBytes(size);
    char* data = BytesData(lump);
    Released([&](const lmpz_archive* archive) {
        const size_t result = lmpz_archive_read(archive, index, data, size);
        if (lmpz_is_error(result)) {
            FailAtLump(archive, result, index);
        }
        return result;
    });
    return lump;
}

size_t Archive::WadSize() const {
    return Checked(WithArchive(lmpz_archive_wad_size), "the restored WAD");
}

size_t Archive::RestoreWad(py::handle path, py::handle type, int threads) const {
    const std::string name = PathArgument(path);
    const std::string wadType = WadType(type);
    ThreadsArgument(threads);
    // Called for its checks alone: a closed archive or a WAD too large to restore fails here,
    // before the output file is created.
    WadSize();
    OutputFile output;
    if (const int failure = Unlocked([&] { return output.Create(name); })) {
        FailOnFile(failure, name);
    }
    const size_t size = Released([&](const lmpz_archive* archive) {
        const lmpz_io io{&output, OutputFile::WriteCallback, nullptr, nullptr};
        size_t lump = SIZE_MAX;
        const size_t result = lmpz_restore_wad(archive, wadType.c_str(), threads, &io, &lump);
        if (lmpz_is_error(result)) {
            FailAtLump(archive, result, lump);
        }
        return result;
    });
    if (const int failure = Unlocked([&] { return output.Commit(); })) {
        FailOnFile(failure, name);
    }
    return size;
}

void Archive::VerifyWad(py::handle path, int threads) const {
    ThreadsArgument(threads);
    const WadInput wad(PathArgument(path));
    Released([&](const lmpz_archive* archive) {
        size_t lump = SIZE_MAX;
        size_t byte = 0;
        const size_t result = wad.Lumps().CompareWith(archive, threads, &lump, &byte);
        // A differing count belongs to no lump, so its message gives both counts instead. Only
        // differing data has a byte to report; other failures name the lump alone, if there is
        // one. FailAtLump does not return, so no case runs into the next.
        switch (lmpz_get_error_code(result)) {
        case LMPZ_OK:
            return result;
        case LMPZ_ERROR_COUNT_DIFFERS:
            throw LibraryFailure{result,
                                 "archive " + std::to_string(lmpz_archive_count(archive)) +
                                     " lumps, WAD " + std::to_string(wad.Lumps().Count()),
                                 std::nullopt, std::nullopt};
        case LMPZ_ERROR_DATA_DIFFERS:
            FailAtLump(archive, result, lump, byte);
        default:
            FailAtLump(archive, result, lump);
        }
    });
}

void Archive::Close() {
    // Waiting for lock_ with the interpreter's lock released lets other Python threads go on while
    // running calls finish.
    Unlocked([this] {
        const std::unique_lock<std::shared_mutex> alone(lock_);
        lmpz_archive_close(archive_);
        archive_ = nullptr;
    });
    // The bytes go after the archive that reads them, and outside the unlocked part, since letting
    // go of a Python object needs the interpreter's lock.
    memory_.reset();
}
