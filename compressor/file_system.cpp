// SPDX-License-Identifier: BSD-2-Clause
#include "file_system.h"

#include "ending_cleanup.h"
#include "file_names.h"
#include "file_system_platform.h"

#include <cerrno>
#include <cstdio>

namespace {

constexpr size_t WriteBufferSize = size_t{1} << 18;

// A short numbered name in the output's directory, so that the rename stays within one
// file system and a name that is as long as a file name may be still gets its
// temporary file. The number skips a temporary file left by a crashed run.
std::string TemporaryNameBeside(const std::string& name, int attempt) {
    return FolderOf(name) + "lumpress" + std::to_string(attempt) + ".tmp";
}

// The file that `name` already names, if any, must be one that could be written in
// place: a directory or a read-only file is refused when the output is created, not
// after the whole archive has been written beside it.
bool ExistingFileIsWritable(const std::string& name) {
    std::FILE* existing = OpenNamedFile(name, "r+b");
    if (existing == nullptr) {
        return errno == ENOENT;
    }
    std::fclose(existing);
    return true;
}

} // namespace

bool NamesOpenFile(const std::string& path, std::FILE* file) {
    FileIdentity pathIdentity;
    FileIdentity fileIdentity;
    return IdentityOfOpenFile(file, fileIdentity) && IdentityOfPath(path, pathIdentity) &&
           pathIdentity == fileIdentity;
}

bool NamesSameFile(const std::string& first, const std::string& second) {
    FileIdentity firstIdentity;
    FileIdentity secondIdentity;
    return IdentityOfPath(first, firstIdentity) && IdentityOfPath(second, secondIdentity) &&
           firstIdentity == secondIdentity;
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Create(const std::string& name) {
    Discard();
    if (IsReplaceable(name)) {
        if (!FinalTarget(name, name_) || !ExistingFileIsWritable(name_) || !CreateTemporary()) {
            return false;
        }
    } else {
        stream_ = OpenNamedFile(name, "wb");
        if (stream_ == nullptr) {
            return false;
        }
    }
    // Output goes out in large pieces: a few system calls in all rather than one for
    // every few kilobytes.
    buffer_.reset(new char[WriteBufferSize]);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, WriteBufferSize);
    return true;
}

bool ReplacingFile::CreateTemporary() {
    WatchForEnding();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryNameBeside(name_, attempt);
        if (!FitsPending(candidate)) {
            return false;
        }
        const EndingHeld held;
        stream_ = CreateFileBeside(candidate, name_);
        if (stream_ != nullptr) {
            MarkPending(candidate);
            temporaryName_ = candidate;
            return true;
        }
    }
    return false;
}

bool ReplacingFile::Commit() {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (temporaryName_.empty()) { // written in place
        return closed;
    }
    const EndingHeld held;
    if (!closed || !MoveIntoPlace(temporaryName_, name_)) {
        Discard();
        return false;
    }
    ClearPending();
    temporaryName_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
    stream_ = nullptr;
    if (temporaryName_.empty()) {
        return;
    }
    const EndingHeld held;
    RemovePendingFile(); // the temporary file's own name
    temporaryName_.clear();
}
