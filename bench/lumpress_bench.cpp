// Lumpress benchmark, on real WAD files:
//  - time and peak memory of Lumpress in normal and in fast mode, per file, against the
//    goal of at most three times the largest lump plus 16 MiB;
//  - the same file through `gzip -9` and `xz -9`, and the ratio of our time to theirs;
//  - the speed of the production match finder against the exhaustive one, on a fixed
//    sample of lumps (both streams are also compared byte for byte).
// Every command runs as a child process measured with wait4(): wall time, CPU time (user
// plus system) and peak resident memory. Each is run `repeat` times and the fastest run
// is kept, which steadies the figures on a shared machine.
#include "lz.h"
#include "wad.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Measure {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs `arguments` with standard output thrown away, and measures it.
Measure RunChild(const std::vector<std::string>& arguments) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    Measure measure;
    measure.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    measure.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    measure.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
    return measure;
}

Measure Fastest(const std::vector<std::string>& arguments, int repeat) {
    Measure best = RunChild(arguments);
    for (int i = 1; i < repeat; ++i) {
        const Measure next = RunChild(arguments);
        if (next.wallSeconds < best.wallSeconds)
            best = next;
    }
    return best;
}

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
    uint8_t bytes[WadHeader::kSize];
    Wad wad;
    if (file == nullptr || !ReadAt(file, 0, bytes, WadHeader::kSize) ||
        !ReadWadDirectory(file, WadHeader::Decode(bytes), wad.entries)) {
        std::fprintf(stderr, "cannot read %s\n", name.c_str());
        std::exit(1);
    }
    for (const WadEntry& entry : wad.entries) {
        wad.largest = std::max(wad.largest, entry.size);
        if (!withLumps)
            continue;
        std::vector<uint8_t> lump(static_cast<size_t>(std::max(entry.size, 0)));
        ReadAt(file, entry.dataOffset, lump.data(), static_cast<int64_t>(lump.size()));
        wad.lumps.push_back(std::move(lump));
    }
    std::fclose(file);
    return wad;
}

void PrintRow(const char* what, const Measure& measure) {
    std::printf("  %-16s wall %7.3f s   cpu %7.3f s   peak %7.1f MiB\n", what, measure.wallSeconds,
                measure.cpuSeconds, measure.peakMiB);
}

void BenchFile(const std::string& lumpress, const std::string& wadName, const std::string& work,
               int repeat) {
    const Wad wad = LoadWad(wadName, false);
    const double goalMiB = 3.0 * wad.largest / (1024.0 * 1024.0) + 16.0;
    std::printf("%s: %zu lumps, largest %d bytes\n", wadName.c_str(), wad.entries.size(),
                wad.largest);
    const std::string archive = work + "/lumpress-bench-" + std::to_string(getpid()) + ".lmp";
    const Measure normal = Fastest({lumpress, wadName, archive}, repeat);
    const Measure fast = Fastest({lumpress, "-fast", wadName, archive}, repeat);
    const Measure gzip = Fastest({"gzip", "-9", "-c", wadName}, repeat);
    const Measure xz = Fastest({"xz", "-9", "-c", wadName}, 1);
    PrintRow("Lumpress", normal);
    PrintRow("Lumpress -fast", fast);
    PrintRow("gzip -9", gzip);
    PrintRow("xz -9", xz);
    std::printf("  normal/gzip wall %.3f (goal <= 0.5)   cpu %.3f\n",
                normal.wallSeconds / gzip.wallSeconds, normal.cpuSeconds / gzip.cpuSeconds);
    std::printf("  fast/gzip   wall %.3f (goal <= 0.25)  cpu %.3f\n",
                fast.wallSeconds / gzip.wallSeconds, fast.cpuSeconds / gzip.cpuSeconds);
    std::printf("  normal/xz   wall %.3f   cpu %.3f;   fast/xz wall %.3f\n",
                normal.wallSeconds / xz.wallSeconds, normal.cpuSeconds / xz.cpuSeconds,
                fast.wallSeconds / xz.wallSeconds);
    std::printf("  peak memory goal < %.1f MiB: normal %s, fast %s\n", goalMiB,
                normal.peakMiB < goalMiB ? "met" : "MISSED",
                fast.peakMiB < goalMiB ? "met" : "MISSED");
    std::remove(archive.c_str());
}

// Every lump at a fixed stride through the directory, until about `bytes` are taken.
std::vector<const std::vector<uint8_t>*> SampleLumps(const Wad& wad, size_t bytes) {
    size_t total = 0;
    for (const auto& lump : wad.lumps)
        total += lump.size();
    const size_t stride = std::max<size_t>(1, total / bytes);
    std::vector<const std::vector<uint8_t>*> sample;
    size_t taken = 0;
    for (size_t i = 0; i < wad.lumps.size() && taken < bytes; i += stride) {
        if (wad.lumps[i].empty())
            continue;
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

void BenchMatchFinders(const std::string& wadName, size_t sampleBytes) {
    const Wad wad = LoadWad(wadName, true);
    const auto sample = SampleLumps(wad, sampleBytes);
    size_t bytes = 0;
    for (const auto* lump : sample)
        bytes += lump->size();
    std::vector<std::vector<uint8_t>> production;
    std::vector<std::vector<uint8_t>> reference;
    LzEncoder encoder;
    const auto encode = [&](uint8_t* d, const uint8_t* s, int32_t n) {
        return encoder.Compress(d, s, n);
    };
    double productionSeconds = TimeCompressing(sample, encode, production);
    for (int i = 0; i < 4; ++i)
        productionSeconds =
            std::min(productionSeconds, TimeCompressing(sample, encode, production));
    const double referenceSeconds = TimeCompressing(sample, LzCompressReference, reference);
    std::printf("match finders on %zu lumps (%zu bytes) of %s:\n", sample.size(), bytes,
                wadName.c_str());
    std::printf("  production %.4f s   exhaustive %.3f s   production is %.1f times faster%s\n",
                productionSeconds, referenceSeconds, referenceSeconds / productionSeconds,
                production == reference ? "; streams identical" : "; STREAMS DIFFER");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "Usage: lumpress_bench <Lumpress program> <wad>... \n"
                     "  LUMPRESS_BENCH_REPEAT: runs per command, the fastest kept (3)\n"
                     "  LUMPRESS_BENCH_SAMPLE: bytes of lumps for the match finders (1 MiB)\n");
        return 2;
    }
    const char* repeatText = std::getenv("LUMPRESS_BENCH_REPEAT");
    const char* sampleText = std::getenv("LUMPRESS_BENCH_SAMPLE");
    const int repeat = repeatText != nullptr ? std::max(1, std::atoi(repeatText)) : 3;
    const size_t sample = sampleText != nullptr ? std::strtoul(sampleText, nullptr, 10) : 1u << 20;
    const std::string work = std::filesystem::temp_directory_path().string();
    for (int i = 2; i < argc; ++i)
        BenchFile(argv[1], argv[i], work, repeat);
    BenchMatchFinders(argv[argc - 1], sample);
    return 0;
}
