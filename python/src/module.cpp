// SPDX-License-Identifier: BSD-2-Clause
// The Python module lmpz: LMPZ archives through the library's C interface. Every call
// that may take long releases the interpreter's lock; the library's failures raise
// lmpz.Error, bad arguments TypeError or ValueError.
#include "archive.h"
#include "file_system.h"
#include "lmpz.h"
#include "output_file.h"
#include "values.h"
#include "wad_input.h"

#include <pybind11/stl.h>

#include <cstdint>
#include <vector>

namespace {

py::bytes CompressLump(py::handle data, bool fast) {
    const ByteView source(data);
    // The bound may be an error code, which is a size_t too, so it is checked before it serves as
    // the size of an allocation.
    const size_t capacity = Checked(lmpz_compress_bound(source.Size()), "");
    std::vector<char> stored(capacity);
    const size_t size = Unlocked([&] {
        return lmpz_compress_lump(stored.data(), capacity, source.Data(), source.Size(), fast);
    });
    // Checked throws before the bytes object is built, so an error code is never taken for a
    // length. The object copies just the `size` bytes used out of the larger buffer.
    return py::bytes(stored.data(), Checked(size, ""));
}

py::bytes DecompressLump(py::handle stored, long long size) {
    const ByteView source(stored);
    // The size is taken as a signed number so that a negative one gets this message. Cast to a
    // 64-bit size_t, -1 would ask for 18446744073709551615 bytes.
    if (size < 0) {
        throw py::value_error("a lump's size is 0 or more, not " + std::to_string(size));
    }
    // The bound itself is not needed. The call refuses a size that the library does not accept
    // before memory is set aside for it.
    Checked(lmpz_compress_bound(static_cast<size_t>(size)), "");
    py::bytes lump = NewBytes(static_cast<size_t>(size));
    char* data = BytesData(lump);
    const size_t result = Unlocked([&] {
        return lmpz_decompress_lump(data, static_cast<size_t>(size), source.Data(), source.Size());
    });
    // On failure the exception drops `lump`, so Python code never sees a partly filled bytes
    // object.
    Checked(result, "");
    return lump;
}

// The lumps of write_archive's argument, their bytes held until the archive is written.
struct GivenLumps {
    // The two vectors run in parallel: data[i] holds the bytes that lumps[i].data points to, so
    // neither may be reordered or shortened alone. The pointers are taken while `data` still
    // grows, which relies on Data() staying the same when a view is moved.
    std::vector<ByteView> data;
    std::vector<lmpz_lump> lumps;
};

GivenLumps LumpsArgument(py::handle lumps) {
    GivenLumps given;
    for (py::handle item : py::iter(lumps)) {
        // Any sequence of two will do, so a list [name, data] is taken as well as a tuple.
        if (!PySequence_Check(item.ptr()) || PySequence_Size(item.ptr()) != 2) {
            throw py::type_error("each lump is a (name, data) pair, not " +
                                 py::repr(item).cast<std::string>());
        }
        const auto pair = py::reinterpret_borrow<py::sequence>(item);
        lmpz_lump lump{};
        CopyLumpName(NameArgument(pair[0]), lump.name);
        given.data.emplace_back(pair[1]);
        const size_t size = given.data.back().Size();
        // The check comes before the cast to int32_t below, which would change a size that does
        // not fit. The lump is not in the vector yet, so the vector's size is its index: 2 for the
        // third pair.
        Checked(lmpz_compress_bound(size),
                LumpLabel(given.lumps.size(), lump.name, sizeof lump.name));
        lump.size = static_cast<int32_t>(size);
        lump.data = given.data.back().Data();
        given.lumps.push_back(lump);
    }
    return given;
}

// The archive file of write_archive and compress_wad, as WadLumps writes archives.
class ArchiveFile final : public ArchiveOutput {
  public:
    OutputFile file;

    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        return file.Write(offset, data, size);
    }
    // Part of the ArchiveOutput interface; the module has no progress to show.
    void LumpWritten(size_t, size_t) override {}
};

// Writes the archive of `count` lumps into the file `name` by `write(output,
// &failedLump)`, which returns what lmpz_write_archive returns. `bound` is
// lmpz_archive_bound of the lumps, and `label` names a lump or, past the lumps, the
// whole.
template <typename Write, typename Label>
size_t WriteArchiveFile(const std::string& name, size_t count, size_t bound, Write write,
                        Label label) {
    // Only the check matters here, as the bound is not used again. Lumps too large for an archive
    // fail before a file is created, and label(SIZE_MAX) makes the message name the whole instead
    // of a lump.
    Checked(bound, label(SIZE_MAX));
    ArchiveFile output;
    if (const int failure = Unlocked([&] { return output.file.Create(name); })) {
        FailOnFile(failure, name);
    }
    size_t lump = SIZE_MAX;
    // `write` runs without the interpreter's lock and so may not touch Python objects. `label` is
    // called after the lock is back.
    const size_t result = Unlocked([&] { return write(output, &lump); });
    if (lmpz_is_error(result)) {
        // `lump` is still SIZE_MAX when the library names no lump: the error then carries the
        // label of the whole and no index.
        throw LibraryFailure{result, label(lump),
                             lump < count ? std::optional<size_t>(lump) : std::nullopt,
                             std::nullopt};
    }
    // Reached only after a complete write; a failed one leaves by the throw above with the file
    // uncommitted. The commit can fail too, so its result counts before the size is returned.
    if (const int failure = Unlocked([&] { return output.file.Commit(); })) {
        FailOnFile(failure, name);
    }
    return result;
}

size_t WriteArchive(py::handle path, py::handle lumps, bool fast, int threads) {
    ThreadsArgument(threads);
    const std::string name = PathArgument(path);
    // `given` must live until WriteArchiveFile returns, because the library reads the lumps
    // through its pointers. It is destroyed with the interpreter's lock held again, as letting go
    // of the callers' objects requires.
    const GivenLumps given = LumpsArgument(lumps);
    const std::vector<lmpz_lump>& all = given.lumps;
    return WriteArchiveFile(
        name, all.size(), lmpz_archive_bound(all.data(), all.size()),
        [&](ArchiveFile& file, size_t* lump) {
            const lmpz_io io{&file.file, OutputFile::WriteCallback, nullptr, nullptr};
            return lmpz_write_archive(all.data(), all.size(), fast, threads, &io, lump);
        },
        [&](size_t lump) {
            // The whole name field is passed with its size, since a name of 8 characters fills it
            // and leaves no room for a zero byte.
            return lump < all.size() ? LumpLabel(lump, all[lump].name, sizeof all[lump].name)
                                     : name;
        });
}

size_t CompressWad(py::handle wadPath, py::handle archivePath, bool fast, int threads) {
    ThreadsArgument(threads);
    const std::string input = PathArgument(wadPath);
    const std::string output = PathArgument(archivePath);
    // As lumpress, which would otherwise put the archive in the WAD's place.
    if (NamesSameFile(input, output)) {
        FailOnValue("the WAD and the archive are the same file: " + output);
    }
    // Both callbacks below refer to `wad`, so it stays open until the archive is committed or has
    // failed.
    const WadInput wad(input);
    return WriteArchiveFile(
        output, wad.Lumps().Count(), wad.Lumps().ArchiveBound(),
        [&](ArchiveFile& file, size_t* lump) {
            return wad.Lumps().Compress(fast, threads, file, lump);
        },
        [&](size_t lump) { return wad.Label(lump); });
}

// An Archive can be neither copied nor moved, so it is made on the heap and the pointer handed to
// pybind11, whose Python object then owns it.
std::unique_ptr<Archive> OpenArchive(py::handle path) {
    return std::make_unique<Archive>(PathArgument(path));
}

std::unique_ptr<Archive> OpenMemory(py::handle data) {
    return std::make_unique<Archive>(ByteView(data));
}

// The name goes through Python's repr, which quotes it and escapes control characters. A marker at
// index 3 may read <lmpz.Lump 3 'F_START' size 0, stored 0>.
std::string LumpRepr(const LumpInfo& lump) {
    return "<lmpz.Lump " + std::to_string(lump.index) + " " +
           py::repr(lump.name).cast<std::string>() + " size " + std::to_string(lump.size) +
           ", stored " + std::to_string(lump.storedSize) + ">";
}

// There is no py::init, so Python code cannot make a Lump. Its fields are copies that stay valid
// after the archive is closed.
void AddLumpType(py::module_& module) {
    py::class_<LumpInfo>(module, "Lump",
                         "One lump of an archive's directory: lmpz.Archive gives them by index "
                         "and in order.")
        .def_readonly("index", &LumpInfo::index, "The lump's place in the directory, from 0.")
        .def_readonly("name", &LumpInfo::name,
                      "The name up to its first zero byte (at most 8 characters), each byte "
                      "one character (Latin-1).")
        .def_readonly("raw_name", &LumpInfo::rawName, "All 8 bytes of the name.")
        .def_readonly("size", &LumpInfo::size, "The lump's size in bytes (0: no data).")
        .def_readonly("stored_size", &LumpInfo::storedSize,
                      "The number of bytes that the archive stores for the lump.")
        .def("__repr__", LumpRepr);
}

void AddArchiveType(py::module_& module) {
    py::class_<Archive>(module, "Archive",
                        "An open LMPZ archive, made by lmpz.open or lmpz.open_memory. Several "
                        "threads may read it at once; close() waits for their calls.")
        .def("__len__", &Archive::Count, "The number of lumps.")
        .def("__getitem__", &Archive::Lump, py::arg("index"),
             "The Lump at `index`; a negative index counts from the end. IndexError past "
             "the end.")
        .def(
            "__iter__", [](const Archive& archive) { return py::iter(archive.Lumps()); },
            "The lumps in directory order.")
        .def("__contains__", &Archive::Contains, py::arg("name"),
             "True when a lump has this name (str or bytes, ASCII letter case ignored).")
        .def("find", &Archive::Find, py::arg("name"),
             "find(name) -> int | None\n\n"
             "The index of the last lump named `name` (str or bytes, ASCII letter case "
             "ignored), as the game finds a lump, or None.")
        .def("read", &Archive::Read, py::arg("key"),
             "read(key) -> bytes\n\n"
             "The bytes of a lump, given by index (IndexError when there is none) or by name "
             "as find() finds it (KeyError when there is none). lmpz.Error when the lump is "
             "damaged or cannot be read.")
        .def_property_readonly("wad_size", &Archive::WadSize,
                               "The size of the WAD that restore_wad writes; lmpz.Error when "
                               "it would reach 2 GiB.")
        .def("restore_wad", &Archive::RestoreWad, py::arg("path"), py::arg("type") = "IWAD",
             py::arg("threads") = 0,
             "restore_wad(path, type=\"IWAD\", threads=0) -> int\n\n"
             "Writes the WAD of the archive to `path`, its header of `type` (\"IWAD\" or "
             "\"PWAD\"), restoring lumps on `threads` threads (0: one per core). The file is "
             "complete or not written at all: an earlier file of that name stays as it was "
             "after a failure. Returns the WAD's size; lmpz.Error on damage, OSError when "
             "the file cannot be made.")
        .def("verify_wad", &Archive::VerifyWad, py::arg("path"), py::arg("threads") = 0,
             "verify_wad(path, threads=0) -> None\n\n"
             "Checks the archive against the WAD at `path` lump by lump (names, sizes and "
             "bytes) on `threads` threads (0: one per core). Returns None when they agree; "
             "otherwise raises lmpz.Error for the first difference in directory order, with "
             "its code, lump and (for differing data) byte. ValueError when the file is no "
             "WAD, OSError when it cannot be opened.")
        .def("close", &Archive::Close,
             "close() -> None\n\n"
             "Closes the archive (and lets go of open_memory's bytes); later calls raise "
             "ValueError. Closing again does nothing.")
        .def(
            "__enter__", [](Archive& archive) -> Archive& { return archive; },
            py::return_value_policy::reference_internal, "Returns the archive itself.")
        .def(
            "__exit__", [](Archive& archive, const py::args&) { archive.Close(); },
            "Closes the archive.");
}

void AddFunctions(py::module_& module) {
    module.def("compress_lump", CompressLump, py::arg("data"), py::arg("fast") = false,
               "compress_lump(data, fast=False) -> bytes\n\n"
               "The stored bytes of a lump (any bytes-like object), byte for byte as an "
               "archive holds them: as many passes of the codec as each make it shorter (one "
               "at most with `fast`), or the lump unchanged.");
    module.def("decompress_lump", DecompressLump, py::arg("stored"), py::arg("size"),
               "decompress_lump(stored, size) -> bytes\n\n"
               "The lump of `size` bytes (its size from the directory) restored from its "
               "stored bytes; lmpz.Error when they are damaged.");
    module.def("open", OpenArchive, py::arg("path"),
               "open(path) -> Archive\n\n"
               "Opens the archive at `path` (str, bytes or os.PathLike), reading its header "
               "and directory; lmpz.Error when it cannot. Use it in a with statement, or "
               "close() it.");
    module.def("open_memory", OpenMemory, py::arg("data"),
               "open_memory(data) -> Archive\n\n"
               "Opens the archive held in a bytes-like object, which the archive keeps (and "
               "whose bytes must not change) until it is closed.");
    module.def("write_archive", WriteArchive, py::arg("path"), py::arg("lumps"),
               py::arg("fast") = false, py::arg("threads") = 0,
               "write_archive(path, lumps, fast=False, threads=0) -> int\n\n"
               "Writes the archive of `lumps`, an iterable of (name, data) pairs (name: str "
               "or bytes of up to 8 bytes; data: bytes-like, empty for a marker), to `path`, "
               "byte for byte as lumpress would for a WAD of these lumps, compressing on "
               "`threads` threads (0: one per core). The file is complete or not written at "
               "all. Returns the archive's size.");
    module.def("compress_wad", CompressWad, py::arg("wad_path"), py::arg("archive_path"),
               py::arg("fast") = false, py::arg("threads") = 0,
               "compress_wad(wad_path, archive_path, fast=False, threads=0) -> int\n\n"
               "Compresses the WAD at `wad_path` into the archive `archive_path`, byte for "
               "byte what lumpress writes (with `fast`, its -fast mode), on `threads` threads "
               "(0: one per core). The file is complete or not written at all. Returns the "
               "archive's size; ValueError when the input is no sound WAD.");
}

} // namespace

PYBIND11_MODULE(_lmpz, module) {
    // Each docstring begins with its call as Python code writes it; lmpz/__init__.pyi
    // gives the types.
    py::options options;
    // The setting lasts as long as `options` lives, so it must be made before the functions and
    // classes are added and stay in scope until they all are.
    options.disable_function_signatures();
    module.doc() = "LMPZ archives of WAD lumps, through the library liblmpz.";
    module.attr("__version__") = lmpz_version_string();
    AddErrorType(module);
    AddLumpType(module);
    AddArchiveType(module);
    AddFunctions(module);
    // The classes are lmpz's to their users, whatever module the extension is inside.
    for (const char* type : {"Archive", "Lump"}) {
        // pybind11 sets __module__ to the module where a class is registered, which here is the
        // extension. The change makes reprs, help() and tracebacks show lmpz.Archive and
        // lmpz.Lump.
        module.attr(type).attr("__module__") = "lmpz";
    }
}
