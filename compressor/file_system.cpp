// SPDX-License-Identifier: BSD-2-Clause
#include "file_system.h"

#include "file_names.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && index == other.index;
    }
};

// A file name as the system's own calls take it: the UTF-16 of the wide calls on Windows,
// the name's bytes elsewhere.
#ifdef _WIN32
using SystemName = std::wstring;
SystemName SystemNameOf(const std::string& name) {
    return Utf16Name(name);
}
#else
using SystemName = std::string;
SystemName SystemNameOf(const std::string& name) {
    return name;
}
#endif

// The temporary file that a signal or a console close must remove, named as the system
// takes it: a fixed buffer, because the handler may call nothing that allocates or
// converts.
SystemName::value_type gPendingName[4096];
volatile std::sig_atomic_t gPending = 0;

bool FitsPending(const SystemName& name) {
    return name.size() < sizeof gPendingName / sizeof gPendingName[0];
}

void MarkPending(const SystemName& name) {
    std::memcpy(gPendingName, name.c_str(), (name.size() + 1) * sizeof gPendingName[0]);
    gPending = 1;
}

// The folder part of a file name, with its separator, or nothing for a bare name.
std::string FolderOf(const std::string& name) {
#ifdef _WIN32
    const size_t folderEnd = name.find_last_of("/\\:");
#else
    const size_t folderEnd = name.find_last_of('/');
#endif
    return folderEnd == std::string::npos ? "" : name.substr(0, folderEnd + 1);
}

} // namespace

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

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), identity);
}

// No access rights asked: only the file's information is read. Backup semantics let a
// directory be opened too.
HANDLE OpenForInformation(const std::string& path) {
    return CreateFileW(Utf16Name(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    HANDLE handle = OpenForInformation(path);
    const bool known = IdentityOfHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return known;
}

// Absent, or a file on a disk (a device such as NUL or CON is not).
bool IsReplaceable(const std::string& path) {
    HANDLE handle = OpenForInformation(path);
    if (handle == INVALID_HANDLE_VALUE)
        return true;
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return onDisk;
}

// The path of an open file, where every link on the way to it ends (in the form
// \\?\C:\folder\name), or nothing when the file system keeps none.
std::string FinalPathOf(HANDLE handle) {
    constexpr DWORD kForm = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD room = GetFinalPathNameByHandleW(handle, nullptr, 0, kForm);
    if (room == 0) {
        return "";
    }
    std::wstring path(room, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], room, kForm);
    if (length == 0 || length >= room) {
        return "";
    }
    path.resize(length);
    return Utf8Name(path);
}

// The file that the output `name` leads to, through any symbolic links: the system
// opens it and tells its final path. A name that cannot be opened is absent, unless it
// is a link whose target is missing, which is refused: a file renamed to the link's name
// would take the link's place.
bool FinalTarget(const std::string& name, std::string& target) {
    target = name;
    const HANDLE handle = OpenForInformation(name);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesW(Utf16Name(name).c_str());
        return attributes == INVALID_FILE_ATTRIBUTES ||
               (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    }
    const std::string finalPath = FinalPathOf(handle);
    CloseHandle(handle);
    if (!finalPath.empty()) {
        target = finalPath;
    }
    return true;
}

// The file may be deleted while it is open, so that a console close can remove it. Its
// permissions come from its folder, as those of the file it replaces did.
std::FILE* CreateFileBeside(const std::string& path, const std::string&) {
    HANDLE handle =
        CreateFileW(Utf16Name(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        _close(descriptor);
    }
    return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(Utf16Name(from).c_str(), Utf16Name(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
}

void RemovePending() {
    DeleteFileW(gPendingName);
}

// Runs on a thread of its own when the console is closed or Ctrl+C pressed; the
// default handler that follows ends the process.
BOOL WINAPI RemovePendingOnConsoleEvent(DWORD) {
    if (gPending) {
        RemovePending();
    }
    return FALSE;
}

void WatchForEnding() {
    static const bool watching = SetConsoleCtrlHandler(RemovePendingOnConsoleEvent, TRUE);
    static_cast<void>(watching);
}

// Windows has no signal mask; the console handler only ever deletes a pending file.
struct EndingHeld {
    EndingHeld() {}
};

} // namespace

#else

namespace {

FileIdentity IdentityOfStat(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.index = static_cast<uint64_t>(status.st_ino);
    return identity;
}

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

// Absent, or a regular file (a named pipe, a device or a socket is not).
bool IsReplaceable(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// As many links as the system itself follows in one path before it gives up on a loop.
constexpr int kMostLinksFollowed = 40;

// The file that the output `name` leads to: where the chain of symbolic links that
// begins there ends (a relative target counting from its link's folder), or `name`
// itself when it is no link. That file may not exist yet. False for a chain longer than
// the system follows, a loop.
bool FinalTarget(const std::string& name, std::string& target) {
    target = name;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;
        }
        char linked[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), linked, sizeof linked);
        if (length <= 0 || static_cast<size_t>(length) == sizeof linked) {
            return false;
        }
        const std::string next(linked, static_cast<size_t>(length));
        target = next[0] == '/' ? next : FolderOf(target) + next;
    }
    return false;
}

// Gives the new file the earlier file's owner and group where the process may (a
// privileged process any, others a group they belong to), then its permission bits.
// The file is created with no more permissions than the earlier one had, so that its
// contents are never readable by more users than before.
std::FILE* CreateFileBeside(const std::string& path, const std::string& earlierName) {
    struct stat earlier;
    const bool hasEarlier = stat(earlierName.c_str(), &earlier) == 0;
    const mode_t permissions = hasEarlier ? earlier.st_mode & 0777 : 0666;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, permissions);
    if (descriptor < 0)
        return nullptr;
    if (hasEarlier) {
        if (fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0 &&
            fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
            // The file stays the process's own, with the earlier file's permissions.
        }
        fchmod(descriptor, permissions); // undoes the umask
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr)
        close(descriptor);
    return file;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemovePending() {
    unlink(gPendingName);
}

// The signals that end a program writing its output: the terminal hanging up, Ctrl+C,
// a closed pipe on standard output, kill.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];
struct sigaction gEarlierActions[kEndingSignalCount];

// Removes the pending file, then lets the signal do what it did before: raised again,
// it is delivered once the handler returns.
extern "C" void RemovePendingAndEnd(int signal) {
    if (gPending) {
        RemovePending();
    }
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
        if (kEndingSignals[i] == signal) {
            sigaction(signal, &gEarlierActions[i], nullptr);
        }
    }
    raise(signal);
}

// Installed once per process and left in place: the handler only acts while a file is
// pending. A signal that was ignored (nohup, a background job) stays ignored.
void InstallEndingHandlers() {
    struct sigaction action {};
    action.sa_handler = RemovePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
        sigaction(kEndingSignals[i], nullptr, &gEarlierActions[i]);
        if (gEarlierActions[i].sa_handler != SIG_IGN)
            sigaction(kEndingSignals[i], &action, nullptr);
    }
}

void WatchForEnding() {
    static const bool installed = (InstallEndingHandlers(), true);
    static_cast<void>(installed);
}

// Holds the ending signals back while a temporary file comes into being or goes, so
// that the pending name always matches what is on disk.
class EndingHeld {
  public:
    EndingHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &earlier_);
    }
    ~EndingHeld() { pthread_sigmask(SIG_SETMASK, &earlier_, nullptr); }
    EndingHeld(const EndingHeld&) = delete;
    EndingHeld& operator=(const EndingHeld&) = delete;

  private:
    sigset_t earlier_;
};

} // namespace

#endif

namespace {

constexpr size_t kWriteBufferSize = size_t{1} << 18;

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
    buffer_.reset(new char[kWriteBufferSize]);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, kWriteBufferSize);
    return true;
}

bool ReplacingFile::CreateTemporary() {
    WatchForEnding();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryNameBeside(name_, attempt);
        const SystemName systemName = SystemNameOf(candidate);
        if (!FitsPending(systemName)) {
            return false;
        }
        const EndingHeld held;
        stream_ = CreateFileBeside(candidate, name_);
        if (stream_ != nullptr) {
            MarkPending(systemName);
            temporaryName_ = candidate;
            return true;
        }
    }
    return false;
}

bool ReplacingFile::Commit() {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (temporaryName_.empty()) // written in place
        return closed;
    const EndingHeld held;
    if (!closed || !ReplaceFile(temporaryName_, name_)) {
        Discard();
        return false;
    }
    gPending = 0;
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
    RemovePending(); // the temporary file's own name
    gPending = 0;
    temporaryName_.clear();
}
