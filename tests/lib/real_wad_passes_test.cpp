// SPDX-License-Identifier: BSD-2-Clause
// The codec on every block that Lumpress gives it for the real WADs: each lump, and each
// shorter result of a pass, up to and including the input of the first pass that does not
// shrink. Slow (the exhaustive search takes minutes under sanitizers), so these tests are
// built in the optimised build and run there once.
#include "lz_encoder.h"
#include "wad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// Returns false to stop the walk.
using PassInputVisitor = std::function<bool(LzEncoder& encoder, const Bytes& block)>;

std::string RealWad(const char* name) {
    return std::string(REAL_WAD_DIRECTORY) + "/" + name;
}

std::vector<Bytes> ReadLumps(const std::string& path) {
    std::vector<Bytes> lumps;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return lumps;
    }
    uint8_t headerBytes[WadHeader::Size];
    std::vector<WadEntry> entries;
    if (ReadAt(file, 0, headerBytes, WadHeader::Size)) {
        ReadWadDirectory(file, WadHeader::Decode(headerBytes), entries);
    }
    for (const WadEntry& entry : entries) {
        Bytes lump(static_cast<size_t>(std::max(entry.size, 0)));
        if (!lump.empty() && ReadAt(file, entry.dataOffset, lump.data(), entry.size)) {
            lumps.push_back(std::move(lump));
        }
    }
    std::fclose(file);
    return lumps;
}

int32_t PassLength(LzEncoder& encoder, const Bytes& block) {
    const auto length = static_cast<int32_t>(block.size());
    Bytes stream(static_cast<size_t>(LzWorstCaseSize(length)));
    return encoder.Compress(stream.data(), block.data(), length);
}

// Walks the pass loop of normal mode over every lump of the WAD at `path`, with an
// encoder set up as Lumpress sets it up for that WAD.
void ForEveryPassInput(const std::string& path, const PassInputVisitor& visit) {
    const std::vector<Bytes> lumps = ReadLumps(path);
    ASSERT_FALSE(lumps.empty()) << path << " is missing or holds no data";
    size_t largest = 0;
    for (const Bytes& lump : lumps) {
        largest = std::max(largest, lump.size());
    }
    LzEncoder encoder(static_cast<int32_t>(largest));
    for (Bytes block : lumps) {
        for (;;) {
            if (!visit(encoder, block)) {
                return;
            }
            const auto length = static_cast<int32_t>(block.size());
            Bytes stream(static_cast<size_t>(LzWorstCaseSize(length)));
            const int32_t written = encoder.Compress(stream.data(), block.data(), length);
            if (written >= length) {
                break;
            }
            stream.resize(static_cast<size_t>(written));
            block = std::move(stream);
        }
    }
}

class RealWadPasses : public ::testing::TestWithParam<const char*> {};

TEST_P(RealWadPasses, ShrinkTestNeverRefusesAPassThatShrinks) {
    size_t notShrinking = 0;
    size_t refused = 0;
    ForEveryPassInput(RealWad(GetParam()), [&](LzEncoder& encoder, const Bytes& block) {
        const auto length = static_cast<int32_t>(block.size());
        const bool cannotShrink = encoder.PassCannotShrink(block.data(), length);
        const bool shrinks = PassLength(encoder, block) < length;
        EXPECT_FALSE(cannotShrink && shrinks) << "a block of " << length << " bytes";
        notShrinking += shrinks ? 0 : 1;
        refused += cannotShrink ? 1 : 0;
        return !(cannotShrink && shrinks);
    });
    // A test that never refuses would be exact too, and useless: most passes that are
    // thrown away must be recognised beforehand.
    EXPECT_GT(refused * 4, notShrinking * 3) << refused << " of " << notShrinking;
}

INSTANTIATE_TEST_SUITE_P(EveryWad, RealWadPasses,
                         ::testing::Values("freedm.wad", "freedoom1.wad", "freedoom2.wad"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Both ways of the encoder on every block, though Lumpress runs only one of them on each:
// a lump's own bytes in a later pass's finder, and a pass's output in the first's, are
// choices that the finders must make as the reference makes them too.
TEST(RealWadFinder, GivesTheReferenceStreamForEveryPassInput) {
    ForEveryPassInput(RealWad("freedm.wad"), [](LzEncoder& encoder, const Bytes& block) {
        const auto length = static_cast<int32_t>(block.size());
        Bytes reference(static_cast<size_t>(LzWorstCaseSize(length)));
        reference.resize(
            static_cast<size_t>(LzCompressReference(reference.data(), block.data(), length)));
        bool same = true;
        for (const auto pass : {&LzEncoder::Compress, &LzEncoder::CompressAgain}) {
            Bytes production(static_cast<size_t>(LzWorstCaseSize(length)));
            production.resize(
                static_cast<size_t>((encoder.*pass)(production.data(), block.data(), length)));
            EXPECT_EQ(production, reference)
                << "the streams of a block of " << length << " bytes differ";
            same = same && production == reference;
        }
        return same;
    });
}

} // namespace
