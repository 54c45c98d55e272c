// SPDX-License-Identifier: BSD-2-Clause
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links as the system itself follows in one path before it gives up.
constexpr int MostLinks = 40;
// Tries of a random temporary name before the folder is taken to refuse new files.
constexpr int TemporaryNameTries = 100;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The end of the chain of symbolic links that begins at `path` (`path` itself when it is
// no link), which need not exist; empty with errno set when the chain does not end.
std::string EndOfLinks(std::string path) {
    for (int links = 0; links <= MostLinks; ++links) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return path;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<size_t>(length) == sizeof target) {
            errno = length < 0 ? errno : ENAMETOOLONG;
            return "";
        }
        // A relative link is read from the folder that holds it.
        std::string next = target[0] == '/' ? std::string() : FolderOf(path);
        next.append(target, static_cast<size_t>(length));
        path = std::move(next);
    }
    errno = ELOOP;
    return "";
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(8, '0');
    for (char& digit : suffix) {
        digit = Digits[generator() % (sizeof Digits - 1)];
    }
    return suffix;
}

} // namespace

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat firstStatus {};
    struct stat secondStatus {};
    return stat(first.c_str(), &firstStatus) == 0 && stat(second.c_str(), &secondStatus) == 0 &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

OutputFile::~OutputFile() {
    Discard();
}

int OutputFile::Create(const std::string& path) {
    // The system follows the links (also a pipe's, which names no file) to what is at
    // their end.
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        return EISDIR;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        stream_ = std::fopen(path.c_str(), "wb");
        return stream_ ? 0 : errno;
    }
    target_ = EndOfLinks(path);
    if (target_.empty()) {
        return errno;
    }
    const int failure = CreateTemporary(target_);
    if (failure == 0 && exists) {
        const int descriptor = fileno(stream_);
        fchmod(descriptor, status.st_mode & 07777);
        // Only a privileged process may give a file away; others keep the file as theirs.
        [[maybe_unused]] const int owned = fchown(descriptor, status.st_uid, status.st_gid);
    }
    return failure;
}

int OutputFile::CreateTemporary(const std::string& target) {
    // A hidden name beside the target, ".NAME.SUFFIX", on the same file system.
    const size_t slash = target.rfind('/');
    const std::string prefix =
        FolderOf(target) + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    for (int tries = 0; tries < TemporaryNameTries; ++tries) {
        const std::string candidate = prefix + RandomSuffix();
        // A new file's permissions follow the umask, as any file the user creates.
        const int descriptor =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        if (descriptor < 0) {
            return errno;
        }
        temporary_ = candidate;
        stream_ = fdopen(descriptor, "wb");
        if (stream_ == nullptr) {
            const int failure = errno;
            close(descriptor);
            return failure;
        }
        return 0;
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
    if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int failure = errno;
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
