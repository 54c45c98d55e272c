// The few file operations that the standard library does not offer portably: file
// identity, the size of an open file, exclusive creation and replacing rename.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Which file a name or an open stream refers to, however it is spelt.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && index == other.index;
    }
};

// False when the identity cannot be had (for a path: most often, no such file).
bool IdentityOfOpenFile(std::FILE* file, FileIdentity& identity);
bool IdentityOfPath(const std::string& path, FileIdentity& identity);

// Size in bytes of an open file, or -1 when it cannot be had.
int64_t SizeOfOpenFile(std::FILE* file);

// Creates `path` for binary writing only if no file of that name exists yet.
std::FILE* CreateNewFile(const std::string& path);

// Renames `from` to `to`, replacing a file that `to` already names.
bool ReplaceFile(const std::string& from, const std::string& to);

// A file that replaces `name` only once it is complete. It is written as a new
// temporary file beside `name`; Commit() closes it and renames it into place, and a
// file that is never committed is removed, leaving an earlier file of that name as it
// was.
class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // False when no temporary file can be made, or when `name` names a file that could
    // not be written (a directory, a read-only file).
    bool Create(const std::string& name);
    std::FILE* Stream() const { return stream_; }
    bool Commit(); // false when closing or renaming fails; the file is then removed

  private:
    void Discard();

    std::string name_;
    std::string temporaryName_;
    std::FILE* stream_ = nullptr;
};
