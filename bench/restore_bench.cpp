// SPDX-License-Identifier: BSD-2-Clause
// Restoring benchmark, on real WAD files, every figure from one run:
//  - Unlumpress restoring each WAD from its archive (normal mode) to a file, beside
//    `lz4 -d` and `zstd -d` writing the same WAD from their own compressed files, and the
//    ratio of our time to lz4's, against the goal: at most 0.8 times lz4's;
//  - Unlumpress -verify checking the archive against the WAD, against the same goal;
//  - the library restoring every lump of the archive in memory on one thread
//    (lmpz_archive_open_memory, lmpz_archive_read), in GB/s of lump bytes, against the
//    goal of 1.5 GB/s.
// The commands take turns and the fastest run of each is kept, as in lumpress_bench.
#include "child_process.h"
#include "lmpz.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MemoryRounds = 20;
// The goals: restoring a WAD to a file, or verifying it, in at most this part of the time
// that `lz4 -d` takes to write it; and the library restoring lumps in memory on one core at
// this many GB/s or more.
constexpr double RestoreGoal = 0.8;
constexpr double DecodeGoal = 1.5;

std::vector<uint8_t> FileBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

// The fastest of several rounds of restoring every lump of the archive in memory, and
// the lump bytes of one round.
struct MemoryFigures {
    double seconds = 1e300;
    size_t bytes = 0;
};

MemoryFigures RestoreInMemory(const std::vector<uint8_t>& archiveBytes) {
    lmpz_archive* archive = nullptr;
    const size_t count =
        lmpz_archive_open_memory(&archive, archiveBytes.data(), archiveBytes.size());
    if (lmpz_is_error(count)) {
        std::fprintf(stderr, "cannot open the archive: %s\n", lmpz_error_name(count));
        std::exit(1);
    }
    size_t largest = 0;
    for (size_t i = 0; i < count; ++i) {
        largest = std::max(largest, lmpz_archive_size(archive, i));
    }
    std::vector<uint8_t> lump(largest);
    MemoryFigures figures;
    for (int round = 0; round < MemoryRounds; ++round) {
        size_t bytes = 0;
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < count; ++i) {
            const size_t size = lmpz_archive_read(archive, i, lump.data(), lump.size());
            if (lmpz_is_error(size)) {
                std::fprintf(stderr, "lump %zu: %s\n", i, lmpz_error_name(size));
                std::exit(1);
            }
            bytes += size;
        }
        figures.seconds =
            std::min(figures.seconds, std::chrono::duration<double>(Clock::now() - start).count());
        figures.bytes = bytes;
    }
    lmpz_archive_close(archive);
    return figures;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

void BenchFile(const std::string& lumpress, const std::string& unlumpress,
               const std::string& wadName, const std::string& work, int repeat) {
    const std::string base = work + "/restore-bench-" + std::to_string(getpid());
    const std::string archive = base + ".lmp";
    const std::string lz4File = base + ".lz4";
    const std::string zstdFile = base + ".zst";
    const std::string restored = base + ".wad";
    RunChild({lumpress, wadName, archive}, archive, {});
    RunChild({"lz4", "-9", "-c", wadName}, lz4File, lz4File);
    RunChild({"zstd", "-3", "-c", "-q", wadName}, zstdFile, zstdFile);

    Command restore{{unlumpress, archive, restored}, restored, {}};
    Command verify{{unlumpress, "-verify", archive, wadName}, {}, {}};
    Command lz4{{"lz4", "-d", "-f", "-q", lz4File, restored}, restored, {}};
    Command zstd{{"zstd", "-d", "-f", "-q", zstdFile, "-o", restored}, restored, {}};
    RunInTurns({&restore, &verify, &lz4, &zstd}, repeat);
    const MemoryFigures memory = RestoreInMemory(FileBytes(archive));

    std::printf("%s:\n", wadName.c_str());
    PrintRow("Unlumpress (restore)", restore.fastest);
    PrintRow("Unlumpress -verify", verify.fastest);
    PrintRow("lz4 -d", lz4.fastest);
    PrintRow("zstd -d", zstd.fastest);
    const double toLz4 = restore.fastest.wallSeconds / lz4.fastest.wallSeconds;
    const double verifyToLz4 = verify.fastest.wallSeconds / lz4.fastest.wallSeconds;
    std::printf("  restore / lz4 -d %.2f (goal <= %.1f: %s)   / zstd -d %.2f\n", toLz4, RestoreGoal,
                Verdict(toLz4 <= RestoreGoal),
                restore.fastest.wallSeconds / zstd.fastest.wallSeconds);
    std::printf("  verify / lz4 -d %.2f (goal <= %.1f: %s)\n", verifyToLz4, RestoreGoal,
                Verdict(verifyToLz4 <= RestoreGoal));
    const double gigabytesPerSecond = static_cast<double>(memory.bytes) / memory.seconds / 1e9;
    std::printf("  library in memory, one thread: %zu lump bytes in %.4f s, %.2f GB/s (goal >= "
                "%.1f: %s)\n",
                memory.bytes, memory.seconds, gigabytesPerSecond, DecodeGoal,
                Verdict(gigabytesPerSecond >= DecodeGoal));
    for (const std::string& file : {archive, lz4File, zstdFile, restored}) {
        std::remove(file.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "Usage: restore_bench <Lumpress program> <Unlumpress program> <wad>...\n"
                     "  LUMPRESS_BENCH_REPEAT: rounds of runs, the fastest of each kept (5)\n");
        return 2;
    }
    const std::string work = std::filesystem::temp_directory_path().string();
    for (int i = 3; i < argc; ++i) {
        BenchFile(argv[1], argv[2], argv[i], work, RepeatFromEnvironment());
    }
    return 0;
}
