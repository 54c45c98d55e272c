// SPDX-License-Identifier: BSD-2-Clause
#include "values.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Converts values between Python and C++ and turns failures into Python exceptions. A library
// result goes through Checked, which throws LibraryFailure without touching Python; the translator
// registered by AddErrorType catches it and raises lmpz.Error. AddErrorType therefore has to run
// before such a failure can reach Python, since it fills the shared ErrorType. Code that calls the
// Python C API needs the interpreter's lock.
const char ErrorDoc[] =
    "A failure of the LMPZ library: a damaged or unreadable archive, a lump that cannot be\n"
    "read, a difference found by verify_wad.\n\n"
    "code: the library's error code (an int, as lmpz.h numbers them)\n"
    "name: the library's short text for the code\n"
    "lump: the index of the lump that failed, or None\n"
    "byte: the offset of the first differing byte of that lump, or None";

// The exception type, created once with the module and kept for the interpreter's life.
py::handle ErrorType;

py::object OptionalInt(const std::optional<size_t>& value) {
    return value ? py::object(py::int_(*value)) : py::object(py::none());
}

void Raise(const LibraryFailure& failure) {
    const char* name = lmpz_error_name(failure.result);
    // With the context "lump 3 (THINGS)" the message is "lump 3 (THINGS): " and the library's
    // text; without a context it is that text alone.
    const std::string message = failure.context.empty() ? name : failure.context + ": " + name;
    const py::object text = MessageText(message);
    if (!text) {
        return; // out of memory: that error is raised instead
    }
    // The instance gets its own four attributes, so its lump and byte hide the None defaults that
    // AddErrorType puts on the class.
    py::object error = py::reinterpret_borrow<py::object>(ErrorType)(text);
    error.attr("code") = static_cast<int>(lmpz_get_error_code(failure.result));
    error.attr("name") = name;
    error.attr("lump") = OptionalInt(failure.lump);
    error.attr("byte") = OptionalInt(failure.byte);
    PyErr_SetObject(ErrorType.ptr(), error.ptr());
}

} // namespace

void AddErrorType(py::module_& module) {
    // ErrorType is a plain handle that counts no references, so the new reference returned here is
    // never given back and the type outlives the module object.
    ErrorType = PyErr_NewExceptionWithDoc("lmpz.Error", ErrorDoc, nullptr, nullptr);
    if (!ErrorType) {
        throw py::error_already_set();
    }
    // The library sets them when it raises; an Error that names no lump says so.
    ErrorType.attr("lump") = py::none();
    ErrorType.attr("byte") = py::none();
    // add_object takes a reference of its own for the module and leaves the one behind ErrorType
    // alone.
    module.add_object("Error", ErrorType);
    // Exceptions other than LibraryFailure leave the lambda again, and pybind11 offers them to its
    // other translators.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(std::move(thrown));
            }
        } catch (const LibraryFailure& failure) {
            Raise(failure);
        }
    });
}

py::object MessageText(const std::string& message) {
    // A byte 0xE9 that is not part of valid UTF-8 becomes the four characters \xe9. A null result
    // is stolen as an empty object, which callers test for.
    return py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(
        message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
}

void FailOnValue(const std::string& message) {
    const py::object text = MessageText(message);
    if (text) {
        PyErr_SetObject(PyExc_ValueError, text.ptr());
    }
    // An error is set on either path: the ValueError, or the MemoryError left by MessageText.
    throw py::error_already_set();
}

// One size_t carries either a size or an error code, so a result must pass this test before it is
// used as a size.
size_t Checked(size_t result, const std::string& context) {
    if (lmpz_is_error(result)) {
        throw LibraryFailure{result, context, std::nullopt, std::nullopt};
    }
    return result;
}

ByteView::ByteView(py::handle object) : buffer_(new Py_buffer) {
    if (PyObject_GetBuffer(object.ptr(), buffer_.get(), PyBUF_SIMPLE) != 0) {
        // Without release() the member's destructor would run Releaser during the throw and call
        // PyBuffer_Release on a buffer that was never filled.
        delete buffer_.release();
        throw py::error_already_set();
    }
}

// Ends the export that pins the object's memory. This calls Python, so a view must be destroyed
// with the interpreter's lock held.
void ByteView::Releaser::operator()(Py_buffer* buffer) const {
    PyBuffer_Release(buffer);
    delete buffer;
}

py::bytes NewBytes(size_t size) {
    // A larger size would turn negative in the cast to Py_ssize_t below.
    if (size > static_cast<size_t>(PY_SSIZE_T_MAX)) {
        PyErr_NoMemory();
        throw py::error_already_set();
    }
    // A null source leaves the contents uninitialised, so the caller has to fill all `size` bytes.
    PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (bytes == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::bytes>(bytes);
}

char* BytesData(const py::bytes& bytes) {
    return PyBytes_AS_STRING(bytes.ptr());
}

std::string PathArgument(py::handle path) {
    PyObject* encoded = nullptr;
    if (PyUnicode_FSConverter(path.ptr(), &encoded) == 0) {
        throw py::error_already_set();
    }
    // The converter hands over a new reference; `bytes` owns it and drops it after the return has
    // copied its contents into the string.
    const auto bytes = py::reinterpret_steal<py::bytes>(encoded);
    return bytes;
}

void FailOnFile(int error, const std::string& path) {
    const py::object name = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<Py_ssize_t>(path.size())));
    // Set only after the name is decoded, as that call may change errno. Python picks the subclass
    // from it: ENOENT gives FileNotFoundError.
    errno = error;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
    throw py::error_already_set();
}

std::string NameArgument(py::handle name) {
    if (PyBytes_Check(name.ptr())) {
        return py::reinterpret_borrow<py::bytes>(name);
    }
    if (!PyUnicode_Check(name.ptr())) {
        throw py::type_error(std::string("a lump name is str or bytes, not ") +
                             Py_TYPE(name.ptr())->tp_name);
    }
    PyObject* encoded = PyUnicode_AsLatin1String(name.ptr());
    if (encoded == nullptr) {
        // Drops the pending encoding error so that the ValueError below, which shows the name,
        // takes its place.
        PyErr_Clear();
        throw py::value_error("lump name " + py::repr(name).cast<std::string>() +
                              " is not Latin-1 text (one byte per character)");
    }
    return py::reinterpret_steal<py::bytes>(encoded);
}

void CopyLumpName(const std::string& name, char (&field)[8]) {
    if (name.size() > sizeof field) {
        throw py::value_error("lump name " + py::repr(py::bytes(name)).cast<std::string>() +
                              " is longer than 8 bytes");
    }
    // "MAP01" gives five letters and three zero bytes; a name of 8 bytes fills the field and has
    // no terminator.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name.data(), name.size());
}

int ThreadsArgument(int threads) {
    if (threads < 0 || threads > LMPZ_THREADS_MAX) {
        throw py::value_error("threads must be from 0 (one per core) to " +
                              std::to_string(LMPZ_THREADS_MAX) + ", not " +
                              std::to_string(threads));
    }
    return threads;
}

py::str NameText(const char* name, size_t length) {
    // Without a zero byte find returns name + length, so a full 8-byte name is taken whole.
    const size_t end = static_cast<size_t>(std::find(name, name + length, '\0') - name);
    PyObject* text = PyUnicode_DecodeLatin1(name, static_cast<Py_ssize_t>(end), nullptr);
    if (text == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(text);
}

std::string LumpLabel(size_t index, const char* name, size_t length) {
    const size_t end = static_cast<size_t>(std::find(name, name + length, '\0') - name);
    // The name's bytes go in undecoded; MessageText makes them printable later. No Python object
    // is touched here.
    return "lump " + std::to_string(index) + " (" + std::string(name, end) + ")";
}
