// SPDX-License-Identifier: BSD-2-Clause
// What the fuzz targets that run a program on files share: a directory of their own,
// and the checks of one run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

// A directory for a target's files, in memory where the machine offers a tmpfs at
// /dev/shm, removed at exit.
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
        std::string path = File(name);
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

// A program run on the input and output files of a target, printing to `messages`;
// returns its exit status.
using ProgramRun =
    std::function<int(const std::string& input, const std::string& output, std::ostream& messages)>;

// One input of a target: `data` becomes the input file; `run` must end with 0 or 1,
// and after 0 `check` (on the same files) with 0. Anything else is a finding. The output
// is removed afterwards.
inline void RunThenCheck(const WorkDirectory& work, const char* inputName, const char* outputName,
                         const uint8_t* data, size_t size, const ProgramRun& run,
                         const ProgramRun& check) {
    const std::string input = work.FileWith(inputName, data, size);
    const std::string output = work.File(outputName);
    std::ostringstream messages;
    const int status = run(input, output, messages);
    if (status != 0 && status != 1) {
        std::abort();
    }
    if (status == 0 && check(input, output, messages) != 0) {
        std::abort();
    }
    std::remove(output.c_str());
}
