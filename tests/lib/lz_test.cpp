// SPDX-License-Identifier: BSD-2-Clause
#include "case_name.h"
#include "lz_checks.h"
#include "lz_decoder.h"
#include "lz_encoder.h"
#include "lz_match_finder.h"
#include "lz_vectors.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

const char* DecoderName(LzDecoder decoder) {
    return decoder == LzDecompressReference ? "reference decoder" : "production decoder";
}

// Bytes in which no pair of neighbours occurs twice, so that no match is possible.
class PairFreeWriter {
  public:
    void AppendFresh(Bytes& block, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            int next = static_cast<int>(random_() % 256);
            while (!block.empty() && !used_.insert(block.back() * 256 + next).second) {
                next = (next + 1) % 256;
            }
            block.push_back(static_cast<uint8_t>(next));
        }
    }
    void AppendCopy(Bytes& block, size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            used_.insert(block.back() * 256 + block[from + i]);
            block.push_back(block[from + i]);
        }
    }

  private:
    std::mt19937 random_{7};
    std::set<int> used_;
};

// Stream length of a block written as `literals` literals and `matches` matches.
size_t StreamLength(size_t literals, size_t matches) {
    return literals + 2 * matches + (literals + matches + 7) / 8;
}

struct VectorCase {
    const char* what;
    Bytes block;
    Bytes stream;
};

class LzVectors : public ::testing::TestWithParam<VectorCase> {};

TEST_P(LzVectors, CompressGivesTheExactStreamAndDecodesBack) {
    const VectorCase& vector = GetParam();
    EXPECT_EQ(Compress(vector.block), vector.stream);
    EXPECT_EQ(CompressReference(vector.block), vector.stream);
    const auto [result, restored] =
        Decompress(vector.stream, static_cast<int32_t>(vector.block.size()));
    EXPECT_EQ(result.damage, LzDamage::None);
    EXPECT_EQ(restored, vector.block);
}

Bytes PairFreeBlock(size_t length) {
    Bytes block;
    PairFreeWriter().AppendFresh(block, length);
    return block;
}

// 32 literals, eight matches of distance and length 32, and 32 closing literals.
Bytes PeriodThirtyTwoStream() {
    const Bytes period = Periodic(32, 1);
    Bytes stream = LiteralStream(period);
    stream.push_back(0xFF);
    for (int i = 0; i < 8; ++i) {
        stream.insert(stream.end(), {0xFF, 0x03});
    }
    const Bytes closing = LiteralStream(period);
    stream.insert(stream.end(), closing.begin(), closing.end());
    return stream;
}

INSTANTIATE_TEST_SUITE_P(
    KnownBlocks, LzVectors,
    ::testing::Values(
        VectorCase{"empty", {}, {}}, VectorCase{"one byte", {0x61}, {0x00, 0x61}},
        VectorCase{"run reaching the end", TextBytes("aaaa"), {0x00, 0x61, 0x61, 0x61, 0x61}},
        VectorCase{"abcabcabc",
                   TextBytes("abcabcabc"),
                   {0x10, 0x61, 0x62, 0x63, 0x42, 0x00, 0x61, 0x62, 0x63}},
        VectorCase{"eight zeros", Bytes(8, 0), {0x30, 0x00, 0x00, 0x21, 0x00, 0x42, 0x00, 0x00}},
        VectorCase{"hello", HelloBlock(), HelloStream()},
        // The last "ab" agrees for 2 at distances 3 and 6: the nearer one is taken.
        VectorCase{"nearest among equals",
                   TextBytes("abxabyabz"),
                   {0x14, 0x61, 0x62, 0x78, 0x41, 0x00, 0x79, 0x41, 0x00, 0x7A}},
        VectorCase{"long run", ZerosBlock(), ZerosStream()},
        VectorCase{"eight without repeats", PairFreeBlock(8), LiteralStream(PairFreeBlock(8))},
        VectorCase{"nine without repeats", PairFreeBlock(9), LiteralStream(PairFreeBlock(9))},
        VectorCase{"period 33", Periodic(33, 10), LiteralStream(Periodic(33, 10))},
        VectorCase{"period 256", Periodic(256, 20), LiteralStream(Periodic(256, 20))},
        VectorCase{"period 32", Periodic(32, 10), PeriodThirtyTwoStream()}),
    CaseName());

TEST(LzVectorSizes, AreThoseOfTheFormat) {
    EXPECT_EQ(Compress(PairFreeBlock(8)).size(), 9u);
    EXPECT_EQ(Compress(PairFreeBlock(9)).size(), 11u);
    EXPECT_EQ(Compress(Periodic(33, 10)).size(), 372u);
    EXPECT_EQ(Compress(Periodic(256, 20)).size(), 5760u);
    EXPECT_EQ(Compress(Periodic(32, 10)).size(), 89u);
    EXPECT_EQ(ZerosStream().size(), 31u);
}

// A five-byte repeat of the block's first bytes, `distance` bytes after them, between
// bytes that repeat no pair.
Bytes RepeatAtDistance(size_t distance) {
    Bytes block;
    PairFreeWriter writer;
    writer.AppendFresh(block, distance);
    writer.AppendCopy(block, 0, 5);
    writer.AppendFresh(block, 40);
    return block;
}

TEST(LzWindow, ReachesBack2047BytesAndNoFarther) {
    const Bytes reachable = RepeatAtDistance(2047);
    const LzMatch match = FindLongestMatch(reachable.data(), reachable.data() + 2047, 33);
    EXPECT_EQ(match.position, reachable.data());
    EXPECT_EQ(match.length, 5);
    EXPECT_EQ(Compress(reachable).size(), StreamLength(reachable.size() - 5, 1));

    const Bytes beyond = RepeatAtDistance(2048);
    EXPECT_EQ(Compress(beyond), LiteralStream(beyond));
}

TEST(LzFindLongestMatch, PassesOverCandidatesThatReachTheLimit) {
    // The 50 bytes at the current position stand in full 50 bytes earlier, which reaches
    // the limit of 33, and their first 10 bytes stand at the start of the block.
    const Bytes current = RandomBytes(50, 256, 1);
    Bytes block(current.begin(), current.begin() + 10);
    block.push_back(static_cast<uint8_t>(current[10] ^ 0xFF));
    block.insert(block.end(), current.begin(), current.end());
    block.insert(block.end(), current.begin(), current.end());
    const LzMatch match = FindLongestMatch(block.data(), block.data() + 61, 33);
    EXPECT_EQ(match.position, block.data());
    EXPECT_EQ(match.length, 10);
}

TEST(LzMatchFinder, AgreesWithReferenceOnRunsAndPeriods) {
    for (int period = 1; period <= 40; ++period) {
        ExpectSameStreamAsReference(Periodic(period, 3000 / period + 1));
    }
    for (int period = 31; period <= 34; ++period) {
        // A period with a byte value repeated inside it, so that short matches compete
        // with candidates that reach the limit.
        Bytes block;
        for (int i = 0; i < 60; ++i) {
            Bytes copy = Periodic(period, 1);
            copy[period / 2] = copy[0];
            copy[period - 1] = static_cast<uint8_t>(i % 3);
            block.insert(block.end(), copy.begin(), copy.end());
        }
        ExpectSameStreamAsReference(block);
    }
    Bytes runs;
    for (int length = 1; length <= 70; ++length) {
        runs.insert(runs.end(), static_cast<size_t>(length), static_cast<uint8_t>(length % 4));
    }
    ExpectSameStreamAsReference(runs);
}

TEST(LzMatchFinder, AgreesWithReferenceAtTheEdgeOfTheWindow) {
    for (size_t distance = 2044; distance <= 2050; ++distance) {
        ExpectSameStreamAsReference(RepeatAtDistance(distance));
        Bytes block = RandomBytes(distance, 256, static_cast<uint32_t>(distance));
        block.insert(block.end(), block.begin(), block.begin() + 100);
        ExpectSameStreamAsReference(block);
    }
}

TEST(LzMatchFinder, AgreesWithReferenceOnRandomBlocks) {
    uint32_t seed = 1;
    for (int alphabet : {2, 3, 4, 16, 256}) {
        for (size_t length : {1u, 2u, 3u, 31u, 32u, 33u, 34u, 100u, 3000u, 9000u}) {
            ExpectSameStreamAsReference(RandomBytes(length, alphabet, seed++));
        }
    }
}

// Text-like stretches, runs and copies from far back, as in real lumps.
Bytes MixedBlock(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes block;
    while (block.size() < length) {
        const unsigned kind = random() % 3;
        if (kind == 0 || block.size() < 64) {
            const Bytes words = RandomBytes(1 + random() % 40, 8, random());
            block.insert(block.end(), words.begin(), words.end());
        } else if (kind == 1) {
            block.insert(block.end(), 1 + random() % 80, static_cast<uint8_t>(random()));
        } else {
            const size_t back = 1 + random() % std::min<size_t>(block.size(), 2100);
            const size_t count = 1 + random() % 60;
            for (size_t i = 0; i < count; ++i) {
                block.push_back(block[block.size() - back]);
            }
        }
    }
    return block;
}

TEST(LzMatchFinder, AgreesWithReferenceOnMixedStructure) {
    ExpectSameStreamAsReference(MixedBlock(20000, 99));
}

// Copies of a phrase cut after 2 to 10 bytes, so that searches find choices of every
// short length and candidates that agree for one byte more or less, nearer and farther;
// the copies fall around every 2048th position, where the finder links the next stretch
// of positions, and up to the block's last bytes, where positions have fewer than four
// bytes left. Small tables, whose chains mix many keys, must give the same streams.
TEST(LzMatchFinder, AgreesWithReferenceOnCopiesCutShort) {
    std::mt19937 random(7);
    const Bytes phrase = RandomBytes(16, 256, 5);
    for (size_t length : {size_t{2060}, size_t{4100}, size_t{6200}}) {
        Bytes block = RandomBytes(length, 4, static_cast<uint32_t>(length));
        for (size_t at = 0; at + 16 < length; at += 5 + random() % 40) {
            const size_t cut = 2 + random() % 9;
            std::copy(phrase.begin(), phrase.begin() + static_cast<ptrdiff_t>(cut),
                      block.begin() + static_cast<ptrdiff_t>(at));
        }
        std::copy(phrase.begin(), phrase.begin() + 9, block.end() - 9);
        ExpectSameStreamAsReference(block);
        LzEncoder smallTables(16);
        ASSERT_EQ(PassOf(smallTables, &LzEncoder::Compress, block), CompressReference(block))
            << length;
    }
}

// Records of a map's kind, 30 bytes of offsets, three zero-padded names from a few and a
// number, then runs that end in different bytes: many candidates share a choice's first
// bytes and differ just past it, few share the bytes there, and the searches at a run's
// end find every earlier position of the run agreeing as far as it does.
TEST(LzMatchFinder, AgreesWithReferenceOnRecordsAndRunEnds) {
    std::mt19937 random(30);
    const char* const names[] = {"-", "STONE2", "STONE3", "DOOR1", "SUPPORT3"};
    Bytes block;
    for (int record = 0; record < 300; ++record) {
        for (int offset = 0; offset < 4; ++offset) {
            block.push_back(static_cast<uint8_t>(offset % 2 == 0 ? random() % 4 : 0));
        }
        for (int field = 0; field < 3; ++field) {
            // A name field: the name's bytes, zero-padded to 8.
            const std::string name = names[random() % 5];
            block.insert(block.end(), name.begin(), name.end());
            block.insert(block.end(), 8 - name.size(), 0);
        }
        block.push_back(static_cast<uint8_t>(random() % 40));
        block.push_back(0);
    }
    for (size_t length = 20; length <= 90; length += 7) {
        block.insert(block.end(), length, static_cast<uint8_t>(length % 3));
        block.push_back(static_cast<uint8_t>(random()));
    }
    ExpectSameStreamAsReference(block);
}

TEST(LzEncoder, GivesTheReferenceStreamForBlockAfterBlock) {
    // Tables kept from earlier blocks must not leak into later ones, also when a later
    // block lies where an earlier one lay or holds the same bytes.
    LzEncoder encoder(100); // tables sized for short blocks serve longer ones too
    Bytes buffer(6000);
    uint32_t seed = 40;
    for (int alphabet : {3, 256, 2, 3, 1}) {
        for (size_t length : {size_t{5000}, size_t{100}, size_t{6000}}) {
            const Bytes block = RandomBytes(length, alphabet, seed++);
            std::copy(block.begin(), block.end(), buffer.begin());
            // First passes and later ones take turns, and leave each other's chains behind.
            const auto pass = (seed % 2 == 0) ? &LzEncoder::Compress : &LzEncoder::CompressAgain;
            Bytes stream(static_cast<size_t>(LzWorstCaseSize(static_cast<int32_t>(length))));
            stream.resize(static_cast<size_t>(
                (encoder.*pass)(stream.data(), buffer.data(), static_cast<int32_t>(length))));
            ASSERT_EQ(stream, CompressReference(block)) << alphabet << " " << length;
        }
    }
}

// Blocks that a pass shrinks by a few bytes or fails to shrink by a few: fresh bytes
// around copies of every length, close to where the matches just pay for their flags.
TEST(LzEncoder, SaysAPassCannotShrinkOnlyWhenItCannot) {
    LzEncoder encoder(4000);
    int cannot = 0;
    int shrinking = 0;
    for (size_t fresh : {size_t{1}, size_t{7}, size_t{20}, size_t{60}, size_t{300}}) {
        for (size_t length = 2; length <= 34; ++length) {
            for (int copies : {1, 2, 5, 40}) {
                PairFreeWriter writer;
                Bytes block;
                writer.AppendFresh(block, std::max(fresh, length));
                for (int i = 0; i < copies; ++i) {
                    writer.AppendCopy(block, block.size() / 3, length);
                    writer.AppendFresh(block, fresh);
                }
                const auto n = static_cast<int32_t>(block.size());
                const bool saysCannot = encoder.PassCannotShrink(block.data(), n);
                const bool shrinks = static_cast<int32_t>(Compress(block).size()) < n;
                ASSERT_FALSE(saysCannot && shrinks) << fresh << " " << length << " " << copies;
                cannot += saysCannot ? 1 : 0;
                shrinking += shrinks ? 1 : 0;
            }
        }
    }
    EXPECT_GT(cannot, 0);
    EXPECT_GT(shrinking, 0);
    // Where no byte pair repeats, the answer is certain; a run is certain to shrink. So is
    // it where every repeated pair lies in a match: two copies of 3 bytes pay for their
    // flag byte in 12 bytes, and do not in 13.
    for (const Bytes& block : {Bytes{0x61}, PairFreeBlock(3000), Bytes(100, 0),
                               TextBytes("abcdeabccdeZ"), TextBytes("abcdefdefabcZ")}) {
        EXPECT_EQ(encoder.PassCannotShrink(block.data(), static_cast<int32_t>(block.size())),
                  Compress(block).size() >= block.size())
            << block.size();
    }
}

TEST(LzRoundTrip, RestoresEveryBlockIntoExactlyItsRoom) {
    uint32_t seed = 500;
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 4095u, 70000u}) {
        for (int alphabet : {1, 2, 5, 256}) {
            const Bytes block = RandomBytes(length, alphabet, seed++);
            const Bytes stream = Compress(block);
            EXPECT_LE(stream.size(), static_cast<size_t>(LzWorstCaseSize(int32_t(length))));
            const auto [result, restored] = Decompress(stream, static_cast<int32_t>(length));
            EXPECT_EQ(result.damage, LzDamage::None);
            EXPECT_EQ(restored, block);
        }
    }
}

TEST(LzRoundTrip, UndoesRepeatedPasses) {
    const Bytes block = Periodic(3, 20000);
    Bytes stage = block;
    std::vector<Bytes> stages{block};
    for (Bytes next = Compress(stage); next.size() < stage.size(); next = Compress(stage)) {
        stage = next;
        stages.push_back(stage);
    }
    ASSERT_GE(stages.size(), 3u);
    for (size_t i = stages.size() - 1; i > 0; --i) {
        const auto [result, restored] = Decompress(stages[i], static_cast<int32_t>(block.size()));
        EXPECT_EQ(result.damage, LzDamage::None);
        EXPECT_EQ(restored, stages[i - 1]);
    }
}

struct DamageCase {
    const char* what;
    Bytes stream;
    int32_t room;
    LzDamage damage;
    Bytes produced;
};

class LzDamagedStreams : public ::testing::TestWithParam<DamageCase> {};

TEST_P(LzDamagedStreams, AreReportedWithTheBytesBeforeTheDamage) {
    const DamageCase& damage = GetParam();
    for (const LzDecoder decoder : {LzDecompress, LzDecompressReference}) {
        const auto [result, produced] = Decompress(damage.stream, damage.room, decoder);
        EXPECT_EQ(result.damage, damage.damage) << DecoderName(decoder);
        EXPECT_EQ(produced, damage.produced) << DecoderName(decoder);
    }
}

const Bytes Abc = {0x10, 0x61, 0x62, 0x63, 0x42, 0x00, 0x61, 0x62, 0x63}; // abcabcabc

INSTANTIATE_TEST_SUITE_P(
    Table, LzDamagedStreams,
    ::testing::Values(
        DamageCase{"lone flag byte", {0x80}, 10, LzDamage::FlagByteAtEnd, {}},
        DamageCase{"flag byte after a full group",
                   {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00},
                   10,
                   LzDamage::FlagByteAtEnd,
                   {1, 2, 3, 4, 5, 6, 7, 8}},
        DamageCase{"match word cut", {0x40, 0x61, 0x21}, 10, LzDamage::CutMatch, {0x61}},
        DamageCase{"match before any byte", {0x80, 0x00, 0x00}, 10, LzDamage::DistanceTooFar, {}},
        DamageCase{"distance past the first byte",
                   {0x40, 0x61, 0x21, 0x00},
                   10,
                   LzDamage::DistanceTooFar,
                   {0x61}},
        DamageCase{"literal past the room", Abc, 8, LzDamage::OutputPastRoom,
                   TextBytes("abcabcab")},
        DamageCase{"match past the room", Abc, 5, LzDamage::OutputPastRoom, TextBytes("abc")},
        DamageCase{"no room at all", {0x00, 0x61}, 0, LzDamage::OutputPastRoom, {}},
        // A match longer than its distance repeats the ring as it was before the match:
        // here one written byte, then bytes of the ring never written, which are 0.
        DamageCase{"overlapping match",
                   {0x40, 0x61, 0x03, 0x00},
                   10,
                   LzDamage::None,
                   {0x61, 0x61, 0x00, 0x00, 0x00}}),
    CaseName());

// ---------------------------------------------------------------------------------------
// The production decoder against the reference, and decoding that goes on.

// The production decoder must give what the reference gives: the same count, the same
// damage and the same bytes.
::testing::AssertionResult DecodesAsReference(const Bytes& stream, int32_t room) {
    const auto [fast, fastBytes] = Decompress(stream, room);
    const auto [reference, referenceBytes] = Decompress(stream, room, LzDecompressReference);
    if (fast.damage == reference.damage && fastBytes == referenceBytes) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "stream of " << stream.size() << " bytes, room " << room << ": produced "
           << fastBytes.size() << " with damage " << static_cast<int>(fast.damage) << ", reference "
           << referenceBytes.size() << " with " << static_cast<int>(reference.damage);
}

// Enough room for any stream of `length` bytes: a match word yields at most 32 bytes.
int32_t AmpleRoom(const Bytes& stream) {
    return 16 * static_cast<int32_t>(stream.size()) + 512;
}

// Rooms with a margin past the stream's output, that it just fits, and that it overruns by
// a byte, by a match or by half; and none.
::testing::AssertionResult DecodesAsReferenceInEveryRoom(const Bytes& stream) {
    const int32_t ample = AmpleRoom(stream);
    const int32_t produced = Decompress(stream, ample, LzDecompressReference).first.produced;
    for (const int32_t room : {ample, produced, produced - 1, produced - 31, produced / 2, 0}) {
        const ::testing::AssertionResult same = DecodesAsReference(stream, std::max(room, 0));
        if (!same) {
            return same;
        }
    }
    return ::testing::AssertionSuccess();
}

// Writes a stream token by token, a flag byte before every eight.
class TokenStream {
  public:
    void Literal(uint8_t byte) {
        BeginToken();
        bytes_.push_back(byte);
    }
    void Match(int32_t distance, int32_t length) {
        const size_t flagAt = BeginToken();
        bytes_[flagAt] |= static_cast<uint8_t>(0x80 >> ((tokens_ - 1) % 8));
        const auto word = static_cast<uint16_t>((distance - 1) << 5 | (length - 1));
        bytes_.insert(bytes_.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
    }
    const Bytes& Written() const { return bytes_; }

  private:
    // The place of the flag byte of the token begun.
    size_t BeginToken() {
        if (tokens_++ % 8 == 0) {
            flagAt_ = bytes_.size();
            bytes_.push_back(0);
        }
        return flagAt_;
    }

    Bytes bytes_;
    size_t tokens_ = 0;
    size_t flagAt_ = 0;
};

// A stream of `tokens` tokens of every kind: literals, and matches of every length at
// distances up to the bytes produced, one in a few thousand farther. With `overlapping`, a match
// may be longer than its distance, which only a damaged or foreign stream holds.
Bytes RandomTokenStream(size_t tokens, uint32_t seed, bool overlapping) {
    std::mt19937 random(seed);
    TokenStream stream;
    int32_t produced = 0;
    for (size_t token = 0; token < tokens; ++token) {
        if (produced == 0 || random() % 5 < 2) {
            stream.Literal(static_cast<uint8_t>(random()));
            ++produced;
            continue;
        }
        const bool far = random() % 3000 == 0;
        const auto reach = static_cast<uint32_t>(far ? 2048 : std::min(produced, 2048));
        const int32_t distance = 1 + static_cast<int32_t>(random() % reach);
        int32_t length = 1 + static_cast<int32_t>(random() % 32);
        if (!overlapping) {
            length = std::min(length, distance);
        }
        stream.Match(distance, length);
        produced += length;
    }
    return stream.Written();
}

// The passes of Lumpress over a block, each stream the input of the next, while each is
// shorter.
std::vector<Bytes> PassesOf(const Bytes& block) {
    std::vector<Bytes> streams;
    Bytes input = block;
    for (Bytes stream = Compress(input); stream.size() < input.size(); stream = Compress(input)) {
        streams.push_back(stream);
        input = std::move(stream);
    }
    return streams;
}

TEST(LzDecoder, DecodesAsTheReferenceTheKnownStreams) {
    const Bytes streams[] = {{},
                             {0x00, 0x61},
                             Abc,
                             HelloStream(),
                             ZerosStream(),
                             PeriodThirtyTwoStream(),
                             LiteralStream(Periodic(256, 20)),
                             {0x80},
                             {0x40, 0x61, 0x21},
                             {0x80, 0x00, 0x00},
                             {0x40, 0x61, 0x03, 0x00}};
    for (const Bytes& stream : streams) {
        EXPECT_TRUE(DecodesAsReferenceInEveryRoom(stream));
    }
}

TEST(LzDecoder, DecodesAsTheReferenceRandomStreams) {
    uint32_t seed = 1000;
    for (size_t length : {1u, 2u, 17u, 25u, 100u, 3000u}) {
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(DecodesAsReferenceInEveryRoom(RandomBytes(length, 256, seed++)));
        }
    }
    for (size_t tokens : {1u, 8u, 9u, 40u, 700u, 5000u}) {
        for (const bool overlapping : {false, true}) {
            const Bytes stream = RandomTokenStream(tokens, seed++, overlapping);
            ASSERT_TRUE(DecodesAsReferenceInEveryRoom(stream));
            // Cut anywhere: inside a match word, just after a flag byte, mid-group.
            for (size_t cut = 1; cut < std::min<size_t>(stream.size(), 24); ++cut) {
                ASSERT_TRUE(
                    DecodesAsReferenceInEveryRoom(Bytes(stream.begin(), stream.end() - cut)));
            }
        }
    }
}

TEST(LzDecoder, DecodesAsTheReferenceEveryPassOfLumpLikeBlocks) {
    const Bytes blocks[] = {MixedBlock(30000, 5), MixedBlock(3000, 6), Periodic(3, 20000),
                            Bytes(70000, 0), RandomBytes(5000, 4, 7)};
    for (const Bytes& block : blocks) {
        for (const Bytes& stream : PassesOf(block)) {
            ASSERT_TRUE(DecodesAsReferenceInEveryRoom(stream)) << block.size();
        }
    }
}

// While fewer than 2048 bytes are produced, a match may reach back before the first byte;
// the decoder tells the groups that cannot from their match words, which must never let
// one through that does. Matches that reach exactly to the first byte, or a little past
// it, in every place of a group and after every count of bytes up to past the ring.
TEST(LzDecoder, DecodesAsTheReferenceMatchesThatReachToTheFirstByteOrPast) {
    for (int32_t before = 1; before <= 2100; ++before) {
        for (const int32_t beyond : {0, 1, 9, 17}) {
            TokenStream stream;
            for (int32_t i = 0; i < before; ++i) {
                stream.Literal(static_cast<uint8_t>(1 + i * 7 % 251));
            }
            stream.Match(std::min(before + beyond, 2048), 2 + before % 31);
            for (int32_t i = 0; i < 40; ++i) {
                stream.Literal(static_cast<uint8_t>(i));
            }
            ASSERT_TRUE(DecodesAsReference(stream.Written(), AmpleRoom(stream.Written())))
                << before << " bytes before a match reaching " << beyond << " past them";
        }
    }
}

// Positions of the bytes produced before a match, one for each byte of the match: the
// byte it repeats, or -1 for a byte of the ring never written, which is 0.
using Repeated = std::vector<int32_t>;

Repeated Run(int32_t first, int32_t count, int32_t step = 1) {
    Repeated positions;
    for (int32_t i = 0; i < count; ++i) {
        positions.push_back(first + i * step);
    }
    return positions;
}

Repeated Joined(std::initializer_list<Repeated> parts) {
    Repeated joined;
    for (const Repeated& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

struct WindowCase {
    const char* what;
    int32_t before; // literals before the match, none of them 0
    int32_t distance;
    int32_t length;
    Repeated repeated;
};

class LzWindowRing : public ::testing::TestWithParam<WindowCase> {};

// A match longer than its distance is read whole from the 2048-byte ring before any of it
// is written back: byte i repeats the byte `distance` back while i < distance, and after
// that the one 2048 + distance - i back, or 0 before the ring has been written that far.
TEST_P(LzWindowRing, RepeatsTheRingAsItStoodBeforeTheMatch) {
    const WindowCase& row = GetParam();
    ASSERT_EQ(row.repeated.size(), static_cast<size_t>(row.length));
    // Literals, the match, and literals after it, so that the match is reached also in
    // the middle of a stream, where it is decoded without checks.
    Bytes before(static_cast<size_t>(row.before));
    const Bytes after = TextBytes("and the stream goes on beyond the match");
    TokenStream stream;
    for (size_t i = 0; i < before.size(); ++i) {
        before[i] = static_cast<uint8_t>(1 + i * 7 % 251);
        stream.Literal(before[i]);
    }
    stream.Match(row.distance, row.length);
    for (const uint8_t byte : after) {
        stream.Literal(byte);
    }
    Bytes expected = before;
    for (const int32_t position : row.repeated) {
        expected.push_back(position < 0 ? 0 : before[static_cast<size_t>(position)]);
    }
    expected.insert(expected.end(), after.begin(), after.end());
    const auto exact = static_cast<int32_t>(expected.size());
    for (const LzDecoder decoder : {LzDecompress, LzDecompressReference}) {
        for (const int32_t room : {exact, exact + 1000}) {
            const auto [result, produced] = Decompress(stream.Written(), room, decoder);
            EXPECT_EQ(result.damage, LzDamage::None) << DecoderName(decoder) << ", room " << room;
            EXPECT_EQ(produced, expected) << DecoderName(decoder) << ", room " << room;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LzWindowRing,
    ::testing::Values(
        WindowCase{"one byte then unwritten ring", 1, 1, 4, Joined({{0}, Run(-1, 3, 0)})},
        WindowCase{"short output", 5, 2, 6, Joined({{3, 4}, Run(-1, 4, 0)})},
        // From byte 9 on, 2049 - i bytes back lies within the 2040 produced.
        WindowCase{"ring's first turn", 2040, 1, 32, Joined({{2039}, Run(-1, 8, 0), Run(0, 23)})},
        WindowCase{"after the ring is full", 3000, 3, 10, Joined({Run(2997, 3), Run(952, 7)})},
        WindowCase{"longest overlap far on", 5000, 1, 32, Joined({{4999}, Run(2952, 31)})},
        WindowCase{"farthest distance", 2048, 2048, 32, Run(0, 32)},
        WindowCase{"no overlap", 2100, 32, 32, Run(2068, 32)}),
    CaseName());

// Decodes with rooms that grow by `step` bytes up to `lastRoom`, each call into a new
// destination of exactly its room that holds only the bytes produced so far, as a buffer
// that grows does. Every call but the last must stop at its room.
std::pair<LzDamage, Bytes> DecodeInSteps(const Bytes& stream, int32_t step, int32_t lastRoom,
                                         LzDecodeState& state) {
    const auto length = static_cast<int32_t>(stream.size());
    Bytes produced;
    for (int32_t room = std::min(step, lastRoom);; room = std::min(room + step, lastRoom)) {
        Bytes grown(static_cast<size_t>(room));
        std::copy(produced.begin(), produced.end(), grown.begin());
        const LzDamage damage = LzDecodeOn(grown.data(), room, stream.data(), length, state);
        grown.resize(static_cast<size_t>(state.produced));
        produced = std::move(grown);
        if (damage != LzDamage::OutputPastRoom || room == lastRoom) {
            return {damage, produced};
        }
    }
}

TEST(LzDecodeOn, GoesOnAsOneCallWithTheLastRoomWould) {
    std::vector<Bytes> streams{HelloStream(), ZerosStream(),      PeriodThirtyTwoStream(),
                               {0x80},        {0x40, 0x61, 0x21}, {0x40, 0x61, 0x03, 0x00}};
    for (const Bytes& stream : PassesOf(MixedBlock(6000, 8))) {
        streams.push_back(stream);
    }
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        streams.push_back(RandomTokenStream(600, seed, true));
    }
    for (const Bytes& stream : streams) {
        const int32_t ample = AmpleRoom(stream);
        const int32_t produced = Decompress(stream, ample).first.produced;
        for (const int32_t lastRoom : {ample, produced, produced / 2}) {
            const auto [oneDamage, oneCall] = Decompress(stream, lastRoom);
            for (const int32_t step : {1, 2, 7, 33, 300}) {
                LzDecodeState state;
                const auto [damage, inSteps] = DecodeInSteps(stream, step, lastRoom, state);
                ASSERT_EQ(damage, oneDamage.damage) << "step " << step << ", room " << lastRoom;
                ASSERT_EQ(inSteps, oneCall) << "step " << step << ", room " << lastRoom;
                // A call from where the decoding stopped reports the same again.
                Bytes again = inSteps;
                again.resize(static_cast<size_t>(lastRoom));
                const LzDecodeState stopped = state;
                EXPECT_EQ(LzDecodeOn(again.data(), lastRoom, stream.data(),
                                     static_cast<int32_t>(stream.size()), state),
                          damage);
                EXPECT_EQ(state.produced, stopped.produced);
                EXPECT_EQ(state.consumed, stopped.consumed);
            }
        }
    }
}

} // namespace
