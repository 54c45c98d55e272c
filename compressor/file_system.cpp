#include "file_system.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return false;
    identity.device = information.dwVolumeSerialNumber;
    identity.index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return true;
}

} // namespace

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), identity);
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    // No access rights asked: only the file's information is read. Backup semantics
    // let a directory be opened too.
    HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool known = IdentityOfHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return known;
}

int64_t SizeOfOpenFile(std::FILE* file) {
    return _filelengthi64(_fileno(file));
}

std::FILE* CreateNewFile(const std::string& path) {
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr)
        _close(descriptor);
    return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

namespace {

FileIdentity IdentityOfStat(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.index = static_cast<uint64_t>(status.st_ino);
    return identity;
}

} // namespace

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    identity = IdentityOfStat(status);
    return true;
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity = IdentityOfStat(status);
    return true;
}

int64_t SizeOfOpenFile(std::FILE* file) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

std::FILE* CreateNewFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
        close(descriptor);
    return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

namespace {

// A short numbered name in the output's directory, so that the rename stays within one
// file system and a name that is as long as a file name may be still gets its
// temporary file. The number skips a temporary file left by a crashed run.
std::string TemporaryNameBeside(const std::string& name, int attempt) {
#ifdef _WIN32
    const size_t directoryEnd = name.find_last_of("/\\:");
#else
    const size_t directoryEnd = name.find_last_of('/');
#endif
    const std::string directory =
        directoryEnd == std::string::npos ? "" : name.substr(0, directoryEnd + 1);
    return directory + "lumpress" + std::to_string(attempt) + ".tmp";
}

// The file that `name` already names, if any, must be one that could be written in
// place: a directory or a read-only file is refused when the output is created, not
// after the whole archive has been written beside it.
bool ExistingFileIsWritable(const std::string& name) {
    std::FILE* existing = std::fopen(name.c_str(), "r+b");
    if (existing == nullptr)
        return errno == ENOENT;
    std::fclose(existing);
    return true;
}

} // namespace

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Create(const std::string& name) {
    Discard();
    if (!ExistingFileIsWritable(name))
        return false;
    for (int attempt = 0; attempt < 100 && stream_ == nullptr; ++attempt) {
        temporaryName_ = TemporaryNameBeside(name, attempt);
        stream_ = CreateNewFile(temporaryName_);
    }
    if (stream_ == nullptr) {
        temporaryName_.clear();
        return false;
    }
    name_ = name;
    return true;
}

bool ReplacingFile::Commit() {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed || !ReplaceFile(temporaryName_, name_)) {
        Discard();
        return false;
    }
    temporaryName_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (stream_ != nullptr)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryName_.empty())
        std::remove(temporaryName_.c_str());
    temporaryName_.clear();
}
