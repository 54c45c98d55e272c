// SPDX-License-Identifier: BSD-2-Clause
#include "output_file.h"

#include "file_system_platform.h"

#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <utility>

namespace {

// Tries of a random temporary name before the folder is taken to refuse new files.
constexpr int TemporaryNameTries = 100;

// Random, not numbered as the programs' names are: several outputs of one process may be
// made at once, from several threads.
std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(8, '0');
    for (char& digit : suffix) {
        digit = Digits[generator() % (sizeof Digits - 1)];
    }
    return suffix;
}

// errno after a call of the programs' file layer, which does not always set it.
int LastError(int otherwise) {
    return errno != 0 ? errno : otherwise;
}

} // namespace

OutputFile::~OutputFile() {
    Discard();
}

int OutputFile::Create(const std::string& path) {
    // The system follows the links (also a pipe's, which names no file) to what is at
    // their end.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (!IsReplaceable(path)) {
        stream_ = std::fopen(path.c_str(), "wb");
        return stream_ ? 0 : errno;
    }
    errno = 0;
    if (!FinalTarget(path, target_)) {
        return LastError(ELOOP);
    }
    return CreateTemporary(target_);
}

int OutputFile::CreateTemporary(const std::string& target) {
    // A hidden name beside the target, ".NAME.SUFFIX", on the same file system.
    const std::string folder = FolderOf(target);
    const std::string prefix = folder + "." + target.substr(folder.size()) + ".";
    for (int tries = 0; tries < TemporaryNameTries; ++tries) {
        const std::string candidate = prefix + RandomSuffix();
        errno = 0;
        stream_ = CreateFileBeside(candidate, target);
        if (stream_ != nullptr) {
            temporary_ = candidate;
            return 0;
        }
        if (errno != EEXIST) {
            return LastError(EIO);
        }
    }
    return EEXIST;
}

bool OutputFile::Write(uint64_t offset, const void* data, size_t size) {
    if (offset != position_ && fseeko(stream_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        return false;
    }
    position_ = offset + size;
    return std::fwrite(data, 1, size, stream_) == size;
}

int OutputFile::WriteCallback(void* opaque, uint64_t offset, const void* data, size_t size) {
    return static_cast<OutputFile*>(opaque)->Write(offset, data, size) ? 0 : 1;
}

int OutputFile::Commit() {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) {
        const int failure = errno;
        Discard();
        return failure;
    }
    errno = 0;
    if (!temporary_.empty() && !MoveIntoPlace(temporary_, target_)) {
        const int failure = LastError(EIO);
        Discard();
        return failure;
    }
    temporary_.clear();
    return 0;
}

void OutputFile::Discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
}
