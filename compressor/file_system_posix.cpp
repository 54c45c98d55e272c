// SPDX-License-Identifier: BSD-2-Clause
#include "file_system_platform.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

FileIdentity IdentityOfStat(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.index = static_cast<uint64_t>(status.st_ino);
    return identity;
}

// As many links as the system itself follows in one path before it gives up on a loop.
constexpr int MostLinksFollowed = 40;

} // namespace

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        return false;
    }
    identity = IdentityOfStat(status);
    return true;
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = IdentityOfStat(status);
    return true;
}

std::string FolderOf(const std::string& name) {
    const size_t folderEnd = name.find_last_of('/');
    return folderEnd == std::string::npos ? "" : name.substr(0, folderEnd + 1);
}

// A regular file is replaceable; a named pipe, a device or a socket is not.
bool IsReplaceable(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// Follows the chain of symbolic links that begins at `name` (a relative target counting
// from its link's folder) to its end, or takes `name` itself when it is no link. A
// chain longer than the system follows is a loop.
bool FinalTarget(const std::string& name, std::string& target) {
    target = name;
    for (int followed = 0; followed <= MostLinksFollowed; ++followed) {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;
        }
        char linked[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), linked, sizeof linked);
        if (length <= 0 || static_cast<size_t>(length) == sizeof linked) {
            return false;
        }
        std::string next(linked, static_cast<size_t>(length));
        if (next[0] != '/') {
            next.insert(0, FolderOf(target));
        }
        target = std::move(next);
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
    if (descriptor < 0) {
        return nullptr;
    }
    if (hasEarlier) {
        if (fchown(descriptor, earlier.st_uid, earlier.st_gid) != 0 &&
            fchown(descriptor, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
            // The file stays the process's own, with the earlier file's permissions.
        }
        fchmod(descriptor, permissions); // undoes the umask
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
    }
    return file;
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
