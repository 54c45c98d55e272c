// SPDX-License-Identifier: BSD-2-Clause
// What the module's calls take from Python and give back: the lmpz.Error that the
// library's failures raise, bytes-like arguments, paths, lump names, thread counts and
// new bytes objects.
#pragma once

#include "lmpz.h"

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace py = pybind11;

// A failure of the library, raised in Python as lmpz.Error. It is thrown also where the
// interpreter's lock is released; the module turns it into the exception once the lock
// is held again.
struct LibraryFailure {
    size_t result;       // the library's error result
    std::string context; // what failed ("lump 3 (THINGS)", a path), or empty
    std::optional<size_t> lump;
    std::optional<size_t> byte;
};

// Runs `call`, which touches no Python object, with the interpreter's lock released, so
// that other Python threads run while it takes long or waits (for a pipe's reader, say).
template <typename Call> auto Unlocked(Call call) {
    py::gil_scoped_release unlocked;
    return call();
}

// Adds lmpz.Error to the module and lets LibraryFailure raise it.
void AddErrorType(py::module_& module);

// The text of a message that holds paths or lump names, bytes that need not be UTF-8:
// any that are not show as escapes. Null, with MemoryError set, when memory fails.
py::object MessageText(const std::string& message);

// Raises ValueError with such a message.
[[noreturn]] void FailOnValue(const std::string& message);

// `result` when it is a size; otherwise throws LibraryFailure with `context`.
size_t Checked(size_t result, const std::string& context);

// The bytes of a contiguous bytes-like object (bytes, bytearray, memoryview, array...),
// held for as long as the view lives, so that a bytearray cannot be resized meanwhile.
// TypeError for any other object.
class ByteView {
  public:
    explicit ByteView(py::handle object);
    const void* Data() const { return buffer_->buf; }
    size_t Size() const { return static_cast<size_t>(buffer_->len); }

  private:
    struct Releaser {
        void operator()(Py_buffer* buffer) const;
    };
    std::unique_ptr<Py_buffer, Releaser> buffer_;
};

// A new bytes object of `size` bytes whose contents the caller fills in, also while the
// interpreter's lock is released, since no other code sees the object yet.
py::bytes NewBytes(size_t size);
char* BytesData(const py::bytes& bytes);

// A path given as str, bytes or os.PathLike, as the system's bytes (TypeError for other
// objects, ValueError for a zero byte).
std::string PathArgument(py::handle path);

// Raises OSError (FileNotFoundError, PermissionError, ...) for the errno `error` on
// `path`.
[[noreturn]] void FailOnFile(int error, const std::string& path);

// A lump name given as str (Latin-1, one byte per character) or bytes; any length.
std::string NameArgument(py::handle name);

// A name of up to 8 bytes (ValueError when longer), padded with zero bytes.
void CopyLumpName(const std::string& name, char (&field)[8]);

// The thread count of a call: 0 (one per core) to LMPZ_THREADS_MAX, ValueError otherwise.
int ThreadsArgument(int threads);

// The text of a name as the library gives it (up to its first zero byte), Latin-1.
py::str NameText(const char* name, size_t length);

// "lump 3 (THINGS)": how messages name a lump.
std::string LumpLabel(size_t index, const char* name, size_t length);
