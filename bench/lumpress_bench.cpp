// SPDX-License-Identifier: BSD-2-Clause
// Lumpress benchmark, on real WAD files, every figure from one run:
//  - time and peak memory of Lumpress in normal and in fast mode, per file, on the
//    machine's core count of threads and on one, and the speed-up of the threads;
//  - the same file through `gzip -9`, `zstd -3` and `lz4 -9`, and the ratio of our time
//    to theirs, against the goals: wall time at most 0.6 times zstd's in normal mode and
//    0.5 times in fast mode, CPU time at most 1.3 times zstd's;
//  - peak memory against the bound of (threads + 2) times the largest lump plus 16 MiB,
//    on the machine's core count and on the most threads that Lumpress starts;
//  - the speed of the production match finder against the exhaustive one, on a fixed
//    sample of lumps (both streams are also compared byte for byte), and against a greedy
//    parse with one hash probe a position, the least that a parse which keeps every
//    position as a candidate does.
// Every command runs as a child process (child_process.h). Every program writes a new file in the
// same folder, removed before each run (a file replaced by renaming is flushed to disk at once by
// some file systems, which would time the disk rather than the program). The commands of a file
// take turns, `repeat` rounds of one run each, and the fastest run of each is kept: a shared
// machine that slows down for a while then slows every command alike, which keeps the ratios of
// figures taken side by side steady.
#include "child_process.h"
#include "lump_compressor.h"
#include "lz_encoder.h"
#include "lz_format.h"
#include "lz_pass.h"
#include "wad.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The goals, as parts of `zstd -3`'s time on the same file: wall time in normal and in fast
// mode, and CPU time in either.
constexpr double NormalGoal = 0.6;
constexpr double FastGoal = 0.5;
constexpr double CpuGoal = 1.3;

struct Wad {
    std::vector<WadEntry> entries;
    std::vector<std::vector<uint8_t>> lumps; // only when asked for
    int32_t largest = 0;
};

// Reads the directory, and the lumps too when `withLumps`. Measured commands are started
// before any lump is loaded: a child's peak memory counts the pages of the parent that
// it was forked from.
Wad LoadWad(const std::string& name, bool withLumps) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    uint8_t bytes[WadHeader::Size];
    Wad wad;
    if (file == nullptr || !ReadAt(file, 0, bytes, WadHeader::Size) ||
        !ReadWadDirectory(file, WadHeader::Decode(bytes), wad.entries)) {
        std::fprintf(stderr, "cannot read %s\n", name.c_str());
        std::exit(1);
    }
    for (const WadEntry& entry : wad.entries) {
        wad.largest = std::max(wad.largest, entry.size);
        if (!withLumps) {
            continue;
        }
        std::vector<uint8_t> lump(static_cast<size_t>(std::max(entry.size, 0)));
        ReadAt(file, entry.dataOffset, lump.data(), static_cast<int64_t>(lump.size()));
        wad.lumps.push_back(std::move(lump));
    }
    std::fclose(file);
    return wad;
}

// Wall-time ratios, which the goals are about, and CPU-time ratios, which a busy machine
// disturbs less.
void PrintRatios(const char* what, const Measure& ours, const Measure& gzip, const Measure& zstd,
                 const Measure& lz4, double zstdGoal) {
    const double cpuToZstd = ours.cpuSeconds / zstd.cpuSeconds;
    std::printf("  %-6s wall: / gzip -9 %.3f   / zstd -3 %.2f (goal <= %.1f: %s)   / lz4 -9 %.2f\n",
                what, ours.wallSeconds / gzip.wallSeconds, ours.wallSeconds / zstd.wallSeconds,
                zstdGoal, ours.wallSeconds <= zstdGoal * zstd.wallSeconds ? "met" : "MISSED",
                ours.wallSeconds / lz4.wallSeconds);
    std::printf("  %-6s cpu:  / gzip -9 %.3f   / zstd -3 %.2f (goal <= %.1f: %s)   / lz4 -9 %.2f\n",
                what, ours.cpuSeconds / gzip.cpuSeconds, cpuToZstd, CpuGoal,
                cpuToZstd <= CpuGoal ? "met" : "MISSED", ours.cpuSeconds / lz4.cpuSeconds);
}

// Peak memory against the bound for `threads` threads.
void PrintBound(int threads, int32_t largest, double peakMiB) {
    const double boundMiB = (threads + 2.0) * largest / (1024.0 * 1024.0) + 16.0;
    std::printf("  peak memory %.1f MiB, bound %.1f MiB for %d threads: %s\n", peakMiB, boundMiB,
                threads, peakMiB <= boundMiB ? "met" : "MISSED");
}

// Lumpress with `threads` threads, in fast mode or not.
Command LumpressCommand(const std::string& lumpress, int threads, bool fast,
                        const std::string& wadName, const std::string& archive) {
    Command command{{lumpress, "-j", std::to_string(threads), wadName, archive}, archive, {}};
    if (fast) {
        command.arguments.push_back("-fast");
    }
    return command;
}

void BenchFile(const std::string& lumpress, const std::string& wadName, const std::string& work,
               int threads, int repeat) {
    const Wad wad = LoadWad(wadName, false);
    std::printf("%s: %zu lumps, largest %d bytes\n", wadName.c_str(), wad.entries.size(),
                wad.largest);
    const std::string archive = work + "/lumpress-bench-" + std::to_string(getpid()) + ".lmp";
    const std::string other = work + "/lumpress-bench-" + std::to_string(getpid()) + ".other";
    Command normalCommand = LumpressCommand(lumpress, threads, false, wadName, archive);
    Command fastCommand = LumpressCommand(lumpress, threads, true, wadName, archive);
    Command normalOneCommand = LumpressCommand(lumpress, 1, false, wadName, archive);
    Command fastOneCommand = LumpressCommand(lumpress, 1, true, wadName, archive);
    Command gzipCommand{{"gzip", "-9", "-c", wadName}, other, other};
    Command zstdCommand{{"zstd", "-3", "-c", "-q", wadName}, other, other};
    Command lz4Command{{"lz4", "-9", "-c", wadName}, other, other};
    std::vector<Command*> inTurns{&normalCommand, &fastCommand, &normalOneCommand, &fastOneCommand,
                                  &gzipCommand,   &zstdCommand, &lz4Command};
    RunInTurns(inTurns, repeat);
    const Command most = LumpressCommand(lumpress, LMPZ_THREADS_MAX, false, wadName, archive);
    const Measure mostMeasure = RunChild(most.arguments, most.removed, most.outputName);
    const Measure& normal = normalCommand.fastest;
    const Measure& fast = fastCommand.fastest;
    const Measure& normalOne = normalOneCommand.fastest;
    const Measure& fastOne = fastOneCommand.fastest;
    const Measure& gzip = gzipCommand.fastest;
    const Measure& zstd = zstdCommand.fastest;
    const Measure& lz4 = lz4Command.fastest;
    const std::string onThreads = " (" + std::to_string(threads) + " threads)";
    PrintRow("Lumpress" + onThreads, normal);
    PrintRow("Lumpress -fast" + onThreads, fast);
    PrintRow("Lumpress (1 thread)", normalOne);
    PrintRow("Lumpress -fast (1)", fastOne);
    PrintRow("gzip -9", gzip);
    PrintRow("zstd -3", zstd);
    PrintRow("lz4 -9", lz4);
    PrintRatios("normal", normal, gzip, zstd, lz4, NormalGoal);
    PrintRatios("fast", fast, gzip, zstd, lz4, FastGoal);
    std::printf("  speed-up of %d threads over 1: normal %.2f, fast %.2f (wall)\n", threads,
                normalOne.wallSeconds / normal.wallSeconds, fastOne.wallSeconds / fast.wallSeconds);
    PrintBound(threads, wad.largest, std::max(normal.peakMiB, fast.peakMiB));
    PrintBound(LMPZ_THREADS_MAX, wad.largest, mostMeasure.peakMiB);
    std::remove(archive.c_str());
    std::remove(other.c_str());
}

// Every lump at a fixed stride through the directory, until about `bytes` are taken.
std::vector<const std::vector<uint8_t>*> SampleLumps(const Wad& wad, size_t bytes) {
    size_t total = 0;
    for (const auto& lump : wad.lumps) {
        total += lump.size();
    }
    const size_t stride = std::max<size_t>(1, total / bytes);
    std::vector<const std::vector<uint8_t>*> sample;
    size_t taken = 0;
    for (size_t i = 0; i < wad.lumps.size() && taken < bytes; i += stride) {
        if (wad.lumps[i].empty()) {
            continue;
        }
        sample.push_back(&wad.lumps[i]);
        taken += wad.lumps[i].size();
    }
    return sample;
}

template <class Compress>
double TimeCompressing(const std::vector<const std::vector<uint8_t>*>& sample, Compress compress,
                       std::vector<std::vector<uint8_t>>& streams) {
    streams.clear();
    const Clock::time_point start = Clock::now();
    for (const std::vector<uint8_t>* lump : sample) {
        const auto length = static_cast<int32_t>(lump->size());
        std::vector<uint8_t> stream(static_cast<size_t>(LzWorstCaseSize(length)));
        stream.resize(static_cast<size_t>(compress(stream.data(), lump->data(), length)));
        streams.push_back(std::move(stream));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A greedy parse in the same tokens with one hash probe a position: every position is
// inserted into a table of the latest position of each four-byte key, and the one
// candidate found there is taken if it agrees for 2 bytes or more. Its streams are not
// Lumpress's (it misses most matches that the exhaustive search finds); it shows what
// the parse itself costs, without the search.
class OneProbeParser {
  public:
    int32_t operator()(uint8_t* destination, const uint8_t* source, int32_t length) {
        if (length <= 0) {
            return 0;
        }
        TokenWriter writer(destination);
        const uint32_t base = nextBase_;
        nextBase_ += static_cast<uint32_t>(length) + WindowReach + 1;
        int32_t here = 0;
        while (here < length) {
            writer.BeginTokenGroupIfFull();
            const int32_t left = length - here;
            int32_t agreeing = 0;
            uint32_t distance = 0;
            if (left >= 4) {
                uint32_t& latest = latest_[KeyAt(source + here)];
                distance = base + static_cast<uint32_t>(here) - latest;
                latest = base + static_cast<uint32_t>(here);
                const int32_t most =
                    distance <= WindowReach
                        ? std::min({LongestMatch, static_cast<int32_t>(distance), left - 1})
                        : 0;
                while (agreeing < most &&
                       source[here - distance + agreeing] == source[here + agreeing]) {
                    ++agreeing;
                }
            }
            if (agreeing < 2) {
                writer.Literal(source[here]);
                ++here;
                continue;
            }
            writer.Match(static_cast<int32_t>(distance), agreeing);
            const int32_t next = here + agreeing;
            for (++here; here < std::min(next, length - 3); ++here) {
                latest_[KeyAt(source + here)] = base + static_cast<uint32_t>(here);
            }
            here = next;
        }
        return writer.Finish();
    }

  private:
    static uint32_t KeyAt(const uint8_t* at) {
        uint32_t bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        return (bytes * 2654435761u) >> (32 - KeyBits);
    }
    static constexpr int KeyBits = 14;
    std::vector<uint32_t> latest_ = std::vector<uint32_t>(size_t{1} << KeyBits, 0);
    uint32_t nextBase_ = WindowReach + 1; // positions of earlier lumps lie out of reach
};

double TotalSize(const std::vector<std::vector<uint8_t>>& streams) {
    double total = 0;
    for (const auto& stream : streams) {
        total += static_cast<double>(stream.size());
    }
    return total;
}

void BenchMatchFinders(const std::string& wadName, size_t sampleBytes) {
    const Wad wad = LoadWad(wadName, true);
    const auto sample = SampleLumps(wad, sampleBytes);
    size_t bytes = 0;
    for (const auto* lump : sample) {
        bytes += lump->size();
    }
    std::vector<std::vector<uint8_t>> production;
    std::vector<std::vector<uint8_t>> reference;
    LzEncoder encoder(wad.largest);
    const auto encode = [&](uint8_t* d, const uint8_t* s, int32_t n) {
        return encoder.Compress(d, s, n);
    };
    double productionSeconds = TimeCompressing(sample, encode, production);
    for (int i = 0; i < 4; ++i) {
        productionSeconds =
            std::min(productionSeconds, TimeCompressing(sample, encode, production));
    }
    OneProbeParser oneProbe;
    std::vector<std::vector<uint8_t>> oneProbeStreams;
    double oneProbeSeconds = TimeCompressing(sample, oneProbe, oneProbeStreams);
    for (int i = 0; i < 4; ++i) {
        oneProbeSeconds =
            std::min(oneProbeSeconds, TimeCompressing(sample, oneProbe, oneProbeStreams));
    }
    const double referenceSeconds = TimeCompressing(sample, LzCompressReference, reference);
    std::printf("match finders on %zu lumps (%zu bytes) of %s:\n", sample.size(), bytes,
                wadName.c_str());
    std::printf("  production %.4f s   exhaustive %.3f s   production is %.1f times faster%s\n",
                productionSeconds, referenceSeconds, referenceSeconds / productionSeconds,
                production == reference ? "; streams identical" : "; STREAMS DIFFER");
    std::printf("  greedy parse with one hash probe (other streams, %.1f %% larger) %.4f s: "
                "production takes %.2f times as long\n",
                100.0 * (TotalSize(oneProbeStreams) / TotalSize(production) - 1), oneProbeSeconds,
                productionSeconds / oneProbeSeconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "Usage: lumpress_bench <Lumpress program> <wad>... \n"
            "  LUMPRESS_BENCH_REPEAT: rounds of runs, the fastest of each command kept (5)\n"
            "  LUMPRESS_BENCH_SAMPLE: bytes of lumps for the match finders (1 MiB)\n");
        return 2;
    }
    const char* sampleText = std::getenv("LUMPRESS_BENCH_SAMPLE");
    const int repeat = RepeatFromEnvironment();
    const size_t sample = sampleText != nullptr ? std::strtoul(sampleText, nullptr, 10) : 1u << 20;
    const std::string work = std::filesystem::temp_directory_path().string();
    const int threads = CoreCount(LMPZ_THREADS_MAX);
    for (int i = 2; i < argc; ++i) {
        BenchFile(argv[1], argv[i], work, threads, repeat);
    }
    BenchMatchFinders(argv[argc - 1], sample);
    return 0;
}
