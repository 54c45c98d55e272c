// SPDX-License-Identifier: BSD-2-Clause
// Decoding benchmark, on one core and in memory: every lump of a WAD is stored as Lumpress
// stores it in normal mode, and then restored from its stored bytes, round after round:
//  - with RestoreLumpInto (every stage decoded into the caller's buffer, the stages that
//    are not the lump copied out), with the production decoder and with the reference;
//  - with RestoreLump (every stage into buffers that grow, as for a size that nobody
//    has checked);
//  - the stages alone: each stage decoded by LzDecompress into a buffer of its exact
//    size, with no checks and no copies (a lump stored unchanged is copied), which
//    leaves the decoder's own speed. The
//    difference to RestoreLumpInto is what the copies and the checks of the stages cost.
// Speeds are in GB/s of lump bytes (10^9 bytes a second), the fastest round of each kept,
// by the thread's CPU time, which a shared machine disturbs less, and by wall time; the
// variants take turns within a round, so that a machine that slows down for a while
// slows them alike. Every restored lump is compared with the original first.
#include "lump_compressor.h"
#include "lump_stages.h"
#include "lz_decoder.h"
#include "lz_encoder.h"
#include "wad_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <time.h>

namespace {

using Bytes = std::vector<uint8_t>;

// GB/s of lump bytes that the library restores in memory on one core, at least.
constexpr double DecodeGoal = 1.5;

struct Lump {
    Bytes bytes;
    Bytes stored;
    std::vector<Bytes> stages; // what undoing each pass gives, the lump last
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

// The lumps with data of the WAD file `name`.
std::vector<Bytes> LoadLumps(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    const Bytes wad((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (wad.size() < WadHeader::Size) {
        Fail("cannot read " + name);
    }
    const WadHeader header = WadHeader::Decode(wad.data());
    if (header.lumpCount < 0 || header.directoryOffset < 0 ||
        int64_t{header.directoryOffset} + int64_t{header.lumpCount} * WadEntry::Size >
            static_cast<int64_t>(wad.size())) {
        Fail(name + ": directory outside the file");
    }
    std::vector<Bytes> lumps;
    for (int32_t i = 0; i < header.lumpCount; ++i) {
        const WadEntry entry = WadEntry::Decode(wad.data() + header.directoryOffset +
                                                static_cast<size_t>(i) * WadEntry::Size);
        if (entry.size <= 0) {
            continue;
        }
        if (entry.dataOffset < 0 ||
            int64_t{entry.dataOffset} + entry.size > static_cast<int64_t>(wad.size())) {
            Fail(name + ": a lump outside the file");
        }
        lumps.emplace_back(wad.begin() + entry.dataOffset,
                           wad.begin() + entry.dataOffset + entry.size);
    }
    return lumps;
}

// The stages of a stored lump, each decoded from the one before until the lump's size.
std::vector<Bytes> StagesOf(const Bytes& stored, const Bytes& lump) {
    std::vector<Bytes> stages;
    while ((stages.empty() ? stored : stages.back()).size() < lump.size()) {
        const Bytes& stage = stages.empty() ? stored : stages.back();
        Bytes next(lump.size());
        const LzDecodeResult result =
            LzDecompress(next.data(), static_cast<int32_t>(next.size()), stage.data(),
                         static_cast<int32_t>(stage.size()));
        if (result.damage != LzDamage::None) {
            Fail("a stored lump does not decode");
        }
        next.resize(static_cast<size_t>(result.produced));
        next.shrink_to_fit();
        stages.push_back(std::move(next));
    }
    return stages;
}

// Every lump stored as Lumpress stores it in normal mode, with its stages.
std::vector<Lump> StoreLumps(std::vector<Bytes> lumps) {
    int32_t largest = 0;
    for (const Bytes& lump : lumps) {
        largest = std::max(largest, static_cast<int32_t>(lump.size()));
    }
    LzEncoder encoder(largest);
    Bytes first(static_cast<size_t>(LzWorstCaseSize(largest)));
    Bytes second(first.size());
    std::vector<Lump> stored;
    for (Bytes& lump : lumps) {
        const auto size = static_cast<int32_t>(lump.size());
        std::copy(lump.begin(), lump.end(), first.begin());
        const StoredLump passes = RunPasses(encoder, first.data(), second.data(), size, false);
        Bytes bytes(passes.bytes, passes.bytes + passes.length);
        std::vector<Bytes> stages = StagesOf(bytes, lump);
        stored.push_back(Lump{std::move(lump), std::move(bytes), std::move(stages)});
    }
    return stored;
}

void PrintStages(const std::vector<Lump>& lumps) {
    int64_t lumpBytes = 0;
    int64_t storedBytes = 0;
    int64_t decodedBytes = 0;
    std::map<size_t, int> lumpsByPasses;
    for (const Lump& lump : lumps) {
        lumpBytes += static_cast<int64_t>(lump.bytes.size());
        storedBytes += static_cast<int64_t>(lump.stored.size());
        for (const Bytes& stage : lump.stages) {
            decodedBytes += static_cast<int64_t>(stage.size());
        }
        ++lumpsByPasses[lump.stages.size()];
    }
    std::printf("%zu lumps, %lld bytes, stored in %lld; the stages decode to %lld bytes "
                "(%.2f per lump byte)\n",
                lumps.size(), static_cast<long long>(lumpBytes),
                static_cast<long long>(storedBytes), static_cast<long long>(decodedBytes),
                static_cast<double>(decodedBytes) / static_cast<double>(lumpBytes));
    std::printf("lumps by passes:");
    for (const auto& [passes, count] : lumpsByPasses) {
        std::printf(" %zu: %d", passes, count);
    }
    std::printf("\n");
}

// One way of restoring every lump; `restore` restores lump `index`, into `out` (which
// holds the largest lump) or elsewhere, and returns where it is, or nullptr on failure.
struct Variant {
    const char* name;
    std::function<const uint8_t*(size_t index, uint8_t* out)> restore;
    double fastestCpu = std::numeric_limits<double>::infinity();
    double fastestWall = std::numeric_limits<double>::infinity();
};

void Check(const std::vector<Lump>& lumps, Variant& variant, Bytes& out) {
    for (size_t i = 0; i < lumps.size(); ++i) {
        const Bytes& lump = lumps[i].bytes;
        std::fill(out.begin(), out.end(), 0xA5);
        const uint8_t* restored = variant.restore(i, out.data());
        if (restored == nullptr || !std::equal(lump.begin(), lump.end(), restored)) {
            Fail(std::string(variant.name) + " does not restore lump " + std::to_string(i));
        }
    }
}

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void TimeRound(const std::vector<Lump>& lumps, Variant& variant, Bytes& out) {
    const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double wall = Seconds(CLOCK_MONOTONIC);
    for (size_t i = 0; i < lumps.size(); ++i) {
        variant.restore(i, out.data());
    }
    variant.fastestCpu = std::min(variant.fastestCpu, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
    variant.fastestWall = std::min(variant.fastestWall, Seconds(CLOCK_MONOTONIC) - wall);
}

} // namespace

int main(int argc, char** argv) {
    const std::string wadName = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    const char* roundsText = std::getenv("DECODE_BENCH_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 15;
    std::printf("%s, normal mode\n", wadName.c_str());
    const std::vector<Lump> lumps = StoreLumps(LoadLumps(wadName));
    PrintStages(lumps);

    size_t largest = 0;
    int64_t lumpBytes = 0;
    for (const Lump& lump : lumps) {
        largest = std::max(largest, lump.bytes.size());
        lumpBytes += static_cast<int64_t>(lump.bytes.size());
    }
    const auto intoWith = [&](LzDecoder decode) {
        return [&lumps, decode](size_t index, uint8_t* out) -> const uint8_t* {
            const Lump& lump = lumps[index];
            const lmpz_error_code error =
                RestoreLumpInto(out, static_cast<int32_t>(lump.bytes.size()), lump.stored.data(),
                                static_cast<int32_t>(lump.stored.size()), decode);
            return error == LMPZ_OK ? out : nullptr;
        };
    };
    LumpBytes grown;
    const auto intoGrowingBuffers = [&](size_t index, uint8_t*) -> const uint8_t* {
        const Lump& lump = lumps[index];
        const lmpz_error_code error =
            RestoreLump(grown, static_cast<int32_t>(lump.bytes.size()), lump.stored.data(),
                        static_cast<int32_t>(lump.stored.size()));
        return error == LMPZ_OK ? grown.begin() : nullptr;
    };
    const auto stagesAlone = [&](size_t index, uint8_t* out) -> const uint8_t* {
        const Lump& lump = lumps[index];
        if (lump.stages.empty()) {
            std::copy(lump.stored.begin(), lump.stored.end(), out); // stored unchanged
        }
        const Bytes* source = &lump.stored;
        for (const Bytes& stage : lump.stages) {
            LzDecompress(out, static_cast<int32_t>(stage.size()), source->data(),
                         static_cast<int32_t>(source->size()));
            source = &stage;
        }
        return out;
    };
    std::vector<Variant> variants{{"RestoreLumpInto", intoWith(LzDecompress)},
                                  {"RestoreLumpInto, reference", intoWith(LzDecompressReference)},
                                  {"RestoreLump (growing buffers)", intoGrowingBuffers},
                                  {"stages alone", stagesAlone}};
    Bytes out(largest);
    for (Variant& variant : variants) {
        Check(lumps, variant, out);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Variant& variant : variants) {
            TimeRound(lumps, variant, out);
        }
    }
    const double gigabytes = static_cast<double>(lumpBytes) / 1e9;
    std::printf("fastest of %d rounds, GB/s of lump bytes on one core, by CPU time and by "
                "wall time:\n",
                rounds);
    for (const Variant& variant : variants) {
        std::printf("  %-28s cpu %6.3f GB/s (%5.1f ms)   wall %6.3f GB/s\n", variant.name,
                    gigabytes / variant.fastestCpu, variant.fastestCpu * 1e3,
                    gigabytes / variant.fastestWall);
    }
    const double fast = variants[0].fastestCpu;
    const double alone = variants[3].fastestCpu;
    std::printf("  copies and checks of the stages: %.1f %% of RestoreLumpInto's time\n",
                100.0 * (fast - alone) / fast);
    std::printf("  RestoreLumpInto %.2f GB/s (goal >= %.1f: %s)\n", gigabytes / fast, DecodeGoal,
                gigabytes / fast >= DecodeGoal ? "met" : "MISSED");
    return 0;
}
