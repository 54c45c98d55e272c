// SPDX-License-Identifier: BSD-2-Clause
// lmpz.Archive: an open archive, read from any number of Python threads at once.
#pragma once

#include "lmpz.h"
#include "values.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

// What lmpz.Lump holds: one directory entry, as it was when the Lump was made.
struct LumpInfo {
    size_t index;
    py::str name;
    py::bytes rawName;
    size_t size;
    size_t storedSize;
};

class Archive {
  public:
    // lmpz.Error when the archive cannot be opened.
    explicit Archive(const std::string& path);
    // Over the bytes of a bytes-like object, which the archive holds until it is closed.
    explicit Archive(ByteView bytes);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    size_t Count() const;
    LumpInfo Lump(py::handle index) const;
    py::list Lumps() const;
    bool Contains(py::handle name) const;
    std::optional<size_t> Find(py::handle name) const;
    py::bytes Read(py::handle key) const;
    size_t WadSize() const;
    size_t RestoreWad(py::handle path, py::handle type, int threads) const;
    void VerifyWad(py::handle path, int threads) const;
    void Close();

  private:
    // Runs `call` with the open archive, or raises ValueError once it is closed. The
    // archive stays open until `call` returns, whatever other threads do meanwhile.
    template <typename Call> auto WithArchive(Call call) const;
    // As WithArchive, with the interpreter's lock released while `call` runs, so that
    // other Python threads run meanwhile. `call` may not touch Python objects.
    template <typename Call> auto Released(Call call) const;
    size_t IndexOf(py::handle index) const;
    size_t IndexOfName(const std::string& name) const;

    lmpz_archive* archive_ = nullptr;
    std::optional<ByteView> memory_;
    // Calls share it while they use archive_; Close() takes it alone. It is never taken
    // while a thread waits for the interpreter's lock, so neither lock waits on the
    // other.
    mutable std::shared_mutex lock_;
};
