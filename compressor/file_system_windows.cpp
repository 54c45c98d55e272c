// SPDX-License-Identifier: BSD-2-Clause
#include "file_system_platform.h"

#include "file_names.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
        return false;
    }
    identity.device = information.dwVolumeSerialNumber;
    identity.index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return true;
}

// No access rights asked: only the file's information is read. Backup semantics let a
// directory be opened too.
HANDLE OpenForInformation(const std::string& path) {
    return CreateFileW(Utf16Name(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of an open file, where every link on the way to it ends (in the form
// \\?\C:\folder\name), or nothing when the file system keeps none.
std::string FinalPathOf(HANDLE handle) {
    constexpr DWORD PathForm = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD room = GetFinalPathNameByHandleW(handle, nullptr, 0, PathForm);
    if (room == 0) {
        return "";
    }
    std::wstring path(room, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], room, PathForm);
    if (length == 0 || length >= room) {
        return "";
    }
    path.resize(length);
    return Utf8Name(path);
}

} // namespace

bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), identity);
}

bool IdentityOfPath(const std::string& path, FileIdentity& identity) {
    HANDLE handle = OpenForInformation(path);
    const bool known = IdentityOfHandle(handle, identity);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return known;
}

std::string FolderOf(const std::string& name) {
    const size_t folderEnd = name.find_last_of("/\\:");
    return folderEnd == std::string::npos ? "" : name.substr(0, folderEnd + 1);
}

// A file on a disk is replaceable; a device such as NUL or CON is not.
bool IsReplaceable(const std::string& path) {
    HANDLE handle = OpenForInformation(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return true;
    }
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return onDisk;
}

// The system opens the file and tells its final path. A name that cannot be opened is
// absent, unless it is a link whose target is missing, which is refused: the system
// tells the end of a chain only for a file that exists, and a file renamed to the
// link's name would take the link's place.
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

bool MoveIntoPlace(const std::string& from, const std::string& to) {
    return MoveFileExW(Utf16Name(from).c_str(), Utf16Name(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
}
