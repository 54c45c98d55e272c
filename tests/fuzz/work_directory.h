// A directory of its own for a fuzz target's files, in memory where the machine offers a
// tmpfs at /dev/shm, removed at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class WorkDirectory {
  public:
    explicit WorkDirectory(const std::string& target)
        : path_(Base() / (target + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~WorkDirectory() { std::filesystem::remove_all(path_); }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    std::string File(const char* name) const { return (path_ / name).string(); }

    // Writes the file `name` with the given bytes (replacing an earlier one) and returns
    // its path.
    std::string FileWith(const char* name, const uint8_t* data, size_t size) const {
        const std::string path = File(name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return path;
    }

  private:
    static std::filesystem::path Base() {
        const std::filesystem::path memory = "/dev/shm";
        return std::filesystem::is_directory(memory) ? memory
                                                     : std::filesystem::temp_directory_path();
    }

    std::filesystem::path path_;
};
