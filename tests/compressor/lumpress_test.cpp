// SPDX-License-Identifier: BSD-2-Clause
#include "case_name.h"
#include "lmpz.h"
#include "lumpress.h"
#include "lz_encoder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Runs the compressor on small WADs built in a temporary directory and compares its status, its
// printed text and the bytes of its archive with expected ones. The expected stored bytes come
// from repeating OnePass on the raw lump, independently of the run under test. Later parts put an
// earlier archive in the output's place to show that a failed run leaves it alone, and repeat runs
// with several threads against the result of one. The last test starts the built program and
// compares it with a captured run.
const Bytes EarlierArchive = TextBytes("an earlier archive");

// The archive header holds the directory's offset at byte 8, and the entries follow one another
// from there. Nothing is checked against the archive's size, so index must be below the lump
// count.
ArchiveEntry ArchiveEntryAt(const Bytes& archive, int index) {
    const int32_t directory = ReadInt32(archive.data() + 8);
    return ArchiveEntry::Decode(archive.data() + directory +
                                static_cast<size_t>(index) * ArchiveEntry::Size);
}

// Ends each line with a newline, the last one included, so the result can be compared with whole
// output or continued with +.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += std::string(line) + "\n";
    }
    return text;
}

// The fixture of the cases below that need no table of their own.
class Lumpress : public InTemporaryDirectory {};

// ---------------------------------------------------------------------------------------
// The arguments: where the names and the option may stand.

// One lump that a second pass still shrinks, so that the archive tells fast mode apart.
const Bytes& DataLump() {
    // 6000 bytes that one pass brings to 439 and three passes to 60, so the stored size alone
    // tells which mode ran.
    static const Bytes Data = Periodic(3, 2000);
    return Data;
}

// A row without an output expects a failure: text is then the complete output and fast is not
// looked at. With an output, text need only match the beginning, because the lump lines that
// follow differ between the modes.
struct ArgumentCase {
    std::vector<std::string> arguments;
    int status;
    const char* output; // the archive written, or nullptr
    bool fast;
    std::string text; // the whole output, or its beginning for a complete run
};

// Serves both as the complete output of a refused command line and as the beginning of the help
// text.
const std::string LumpressUsage =
    Lines({"Gorge WAD file compressor", "Usage: LUMPRESS <infile> <outfile> [-fast]",
           "Note infile and outfile MUST be different"});
const std::string OpenedLines = Lines({"opened a.WAD", "type:IWAD", "1 lumps"});

class LumpressArguments : public InTemporaryDirectory,
                          public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(LumpressArguments, ChooseNamesAndMode) {
    const ArgumentCase& row = GetParam();
    WriteFileBytes("a.WAD", BuildWad({Lump("DATA", DataLump())}));
    const RunResult run = RunLumpressCapturing(row.arguments);
    EXPECT_EQ(run.status, row.status);
    if (row.output == nullptr) {
        EXPECT_EQ(run.output, row.text);
        // A refused run must leave the directory with nothing but its input, neither an output nor
        // a temporary file.
        EXPECT_EQ(FilesInCurrentDirectory(), std::vector<std::string>{"a.WAD"});
        return;
    }
    EXPECT_EQ(run.output.substr(0, row.text.size()), row.text);
    const ArchiveEntry lump = ArchiveEntryAt(ReadFileBytes(row.output), 0);
    // One pass gives 439 bytes. Fast mode must store exactly that, while normal mode must get
    // below it, which it does with 60.
    const auto onePass = static_cast<int32_t>(OnePass(DataLump()).size());
    if (row.fast) {
        EXPECT_EQ(lump.storedSize, onePass);
    } else {
        EXPECT_LT(lump.storedSize, onePass);
    }
}

// The expected text shows when a command line is refused. The usage text comes without an "opened"
// line, so those rows fail before the WAD is read, while "incorrect number of arguments" follows
// the WAD's three opening lines. One -fast is taken as the option and a second is left as a name,
// hence -fast.WAD. Letter case is ignored for -fast but not for -j.
INSTANTIATE_TEST_SUITE_P(
    Table, LumpressArguments,
    ::testing::Values(
        ArgumentCase{{"a", "b"}, 0, "b.WAD", false, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"-fast", "a", "b"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"a", "-fast", "b"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"a", "b", "-fast"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"-FAST", "a", "b"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"a", "b", "-fAsT"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{
            {"-fast", "a", "-fast"}, 0, "-fast.WAD", true, OpenedLines + "Output file:-fast.WAD\n"},
        ArgumentCase{{"a", "b.lmp"}, 0, "b.lmp", false, OpenedLines + "Output file:b.lmp\n"},
        // An argument error is found before the output is created, so nothing is.
        ArgumentCase{
            {"a", "b", "c"}, 1, nullptr, false, OpenedLines + "incorrect number of arguments\n"},
        ArgumentCase{
            {"-fast", "a"}, 1, nullptr, false, OpenedLines + "incorrect number of arguments\n"},
        ArgumentCase{
            {"a", "-fast"}, 1, nullptr, false, OpenedLines + "incorrect number of arguments\n"},
        ArgumentCase{{}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"a"}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"a", "b", "c", "d"}, 1, nullptr, false, LumpressUsage},
        // A thread count, with its "-j", anywhere; only where the forms without it would
        // have two arguments too many.
        ArgumentCase{{"-j", "2", "a", "b"}, 0, "b.WAD", false, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{
            {"a", "b", "-fast", "-j", "1"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{
            {"a", "-j", "16", "-fast", "b"}, 0, "b.WAD", true, OpenedLines + "Output file:b.WAD\n"},
        ArgumentCase{{"-j", "0", "a", "b"}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"-j", "17", "a", "b"}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"-j", "+2", "a", "b"}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"-J", "2", "a", "b"}, 1, nullptr, false, LumpressUsage},
        ArgumentCase{{"-j", "2", "a"}, 1, nullptr, false, "Unable to open -j.WAD\n"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) {
        // Test names may hold only letters, digits and underscores, so other characters become
        // underscores: {"a", "b", "-fast"} at index 3 gives "argsab_fast_3". The index keeps names
        // distinct where two rows would map to the same characters. The cast matters because
        // isalnum is undefined for negative char values.
        std::string name = "args";
        for (const std::string& argument : info.param.arguments) {
            for (char c : argument) {
                name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            }
        }
        return name + "_" + std::to_string(info.index);
    });

// A dot anywhere in the argument, even in "..", stops .WAD from being added: "../a" is opened as
// it stands, while plain "b" becomes b.WAD.
TEST_F(Lumpress, NameWithADotOnlyInItsDirectoryGetsNoExtension) {
    std::filesystem::create_directory("sub");
    std::filesystem::current_path("sub");
    WriteFileBytes("../a", BuildWad({}));
    const RunResult run = RunLumpressCapturing({"../a", "b"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, 12), "opened ../a\n");
    EXPECT_TRUE(FileExists("b.WAD"));
    // The output too, written through its temporary file in that directory.
    const RunResult beside = RunLumpressCapturing({"../a", "../b"});
    EXPECT_EQ(beside.status, 0);
    EXPECT_NE(beside.output.find("Output file:../b\n"), std::string::npos) << beside.output;
    // The same input must give the same bytes whether the output lies in the current directory or
    // in the one above.
    EXPECT_EQ(ReadFileBytes("../b"), ReadFileBytes("b.WAD"));
    EXPECT_EQ(FilesInCurrentDirectory(), std::vector<std::string>{"b.WAD"});
}

// ---------------------------------------------------------------------------------------
// A complete run: every message and every byte of the archive.

std::vector<TestLump> GoldenLumps() {
    // Covers the special kinds of lump in one WAD: an empty marker, a single byte, two that
    // shrink, an entry whose size is negative and so has no data, and four bytes that a pass
    // cannot shrink. The third TestLump field is the size the entry states, which the run prints
    // even when it is -5.
    return {TestLump{"MAP01", {}, 0},     Lump("ONE", {0x61}),
            Lump("ZEROS", ZerosBlock()),  Lump("HELLO", HelloBlock()),
            TestLump{"NEGATIVE", {}, -5}, Lump("AAAA", TextBytes("aaaa"))};
}

// Adds one encoded directory entry at the archive's end. Entries must be appended after all lump
// data, in lump order, since a reader finds them by index from the directory offset.
void AppendEntry(Bytes& archive, int32_t offset, int32_t size, int32_t stored, const char* name) {
    Bytes entry(ArchiveEntry::Size);
    ArchiveEntry{offset, size, stored, NameBytes(name)}.Encode(entry.data());
    archive.insert(archive.end(), entry.begin(), entry.end());
}

// The saving shown is rounded up: HELLO keeps 15 of 17 bytes, which is 88 percent when cut to a
// whole number, so 12 is printed. Lumps without data end after the size and the comma, with no
// compressed part.
TEST_F(Lumpress, FastRunPrintsEveryLumpAndWritesTheExactArchive) {
    WriteFileBytes("in.WAD", BuildWad(GoldenLumps()));
    const RunResult run = RunLumpressCapturing({"in", "out", "-fast"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines({"opened in.WAD", "type:IWAD", "6 lumps", "Output file:out.WAD",
                                 "Lump:   MAP01, size:       0, ",
                                 "Lump:     ONE, size:       1, compressed:       1(00%)",
                                 "Lump:   ZEROS, size:     300, compressed:      31(90%)",
                                 "Lump:   HELLO, size:      17, compressed:      15(12%)",
                                 "Lump:NEGATIVE, size:      -5, ",
                                 "Lump:    AAAA, size:       4, compressed:       4(00%)"}));
    Bytes expected = TextBytes("LMPZ");
    expected.resize(12);
    WriteInt(expected, 4, 6);
    // The directory starts after the header and the stored data: 12 + 1 + 31 + 15 + 4 = 63.
    WriteInt(expected, 8, 12 + 1 + 31 + 15 + 4);
    expected.push_back(0x61);
    expected.insert(expected.end(), ZerosStream().begin(), ZerosStream().end());
    expected.insert(expected.end(), HelloStream().begin(), HelloStream().end());
    expected.insert(expected.end(), {'a', 'a', 'a', 'a'});
    // An entry without data still carries the offset at which the next data would go. MAP01
    // therefore shares offset 12 with ONE, and NEGATIVE shares 59 with AAAA.
    AppendEntry(expected, 12, 0, 0, "MAP01");
    AppendEntry(expected, 12, 1, 1, "ONE");
    AppendEntry(expected, 13, 300, 31, "ZEROS");
    AppendEntry(expected, 44, 17, 15, "HELLO");
    AppendEntry(expected, 59, -5, 0, "NEGATIVE");
    AppendEntry(expected, 59, 4, 4, "AAAA");
    EXPECT_EQ(ReadFileBytes("out.WAD"), expected);
}

TEST_F(Lumpress, NormalRunKeepsPassingWhileEachPassShrinks) {
    WriteFileBytes("in.WAD", BuildWad(GoldenLumps()));
    ASSERT_EQ(RunLumpressCapturing({"in", "fast", "-fast"}).status, 0);
    ASSERT_EQ(RunLumpressCapturing({"in", "normal"}).status, 0);
    const Bytes fast = ReadFileBytes("fast.WAD");
    const Bytes normal = ReadFileBytes("normal.WAD");
    // Sizes that are merely no larger would also come from a normal mode that stops after one
    // pass, so at least one lump has to shrink further.
    bool someLumpShrankFurther = false;
    for (int i = 0; i < 6; ++i) {
        EXPECT_LE(ArchiveEntryAt(normal, i).storedSize, ArchiveEntryAt(fast, i).storedSize);
        someLumpShrankFurther |=
            ArchiveEntryAt(normal, i).storedSize < ArchiveEntryAt(fast, i).storedSize;
    }
    EXPECT_TRUE(someLumpShrankFurther);
    // Smaller is not enough: the archive made by repeated passes is also checked against the WAD
    // it came from.
    const RunResult check = RunUnlumpressCapturing({"-verify", "normal.WAD", "in.WAD"});
    EXPECT_EQ(check.status, 0) << check.output;
}

// A lump that `passes` passes of LzCompress give.
Bytes Passes(const Bytes& lump, int passes) {
    // Runs exactly the given number of passes without looking at the sizes. The counts in the
    // table are thus part of what is tested, unlike in StoredAfterPasses, which works out where to
    // stop.
    Bytes stored = lump;
    for (int i = 0; i < passes; ++i) {
        stored = OnePass(stored);
    }
    return stored;
}

// The two counts differ only where a second pass still helps. The 6000-byte row stores 60 bytes
// after three passes in normal mode and 439 after one in fast mode; a count of 0 means the lump is
// stored raw.
struct PassCase {
    const char* what;
    Bytes lump;
    int normalPasses; // those that each made the lump strictly smaller
    int fastPasses;
};

class LumpressPasses : public InTemporaryDirectory,
                       public ::testing::WithParamInterface<PassCase> {};

TEST_P(LumpressPasses, StoreTheLastPassThatMadeTheLumpSmaller) {
    const PassCase& row = GetParam();
    WriteFileBytes("a.WAD", BuildWad({Lump("LUMP", row.lump)}));
    for (const bool fast : {false, true}) {
        const std::vector<std::string> arguments =
            fast ? std::vector<std::string>{"-fast", "a", "b"} : std::vector<std::string>{"a", "b"};
        ASSERT_EQ(RunLumpressCapturing(arguments).status, 0);
        const Bytes expected = Passes(row.lump, fast ? row.fastPasses : row.normalPasses);
        const Bytes archive = ReadFileBytes("b.WAD");
        EXPECT_EQ(ArchiveEntryAt(archive, 0).storedSize, static_cast<int32_t>(expected.size()))
            << (fast ? "fast" : "normal");
        // With a single lump, its data begins right after the 12-byte header. Comparing the bytes
        // as well catches a run that keeps the right size but the wrong pass.
        EXPECT_EQ(Bytes(archive.begin() + 12, archive.begin() + 12 + expected.size()), expected)
            << (fast ? "fast" : "normal");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LumpressPasses,
                         ::testing::Values(
                             // 7 bytes in, 7 out: a pass of the same length is thrown away.
                             PassCase{"first pass no smaller", TextBytes("abcabcx"), 0, 0},
                             // 21 bytes, then 18, then 18 again.
                             PassCase{"second pass no smaller", TextBytes("adadadadadaaaaaaaaaaa"),
                                      1, 1},
                             // 6000 bytes, then 439, 85, 60 and a fourth pass of 65.
                             PassCase{"three passes", Periodic(3, 2000), 3, 1}),
                         CaseName());

TEST_F(Lumpress, WadWithoutLumpsGivesTwelveByteArchive) {
    WriteFileBytes("a.WAD", BuildWad({}, "PWAD"));
    const RunResult run = RunLumpressCapturing({"a", "b"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Lines({"opened a.WAD", "type:PWAD", "0 lumps", "Output file:b.WAD"}));
    // Without lumps the directory offset is 12, the end of the header and of the file. The magic
    // is LMPZ although the input was a PWAD.
    EXPECT_EQ(ReadFileBytes("b.WAD"), Bytes({'L', 'M', 'P', 'Z', 0, 0, 0, 0, 12, 0, 0, 0}));
}

TEST_F(Lumpress, SharedDataIsStoredOncePerEntryInDirectoryOrder) {
    // "aaaa" lies after the hello text in the WAD, and two entries share the hello text.
    Bytes wad(WadHeader::Size);
    wad.insert(wad.end(), HelloBlock().begin(), HelloBlock().end());
    wad.insert(wad.end(), {'a', 'a', 'a', 'a'});
    // The hello text takes bytes 12 to 28 and "aaaa" bytes 29 to 32, so the directory begins at
    // 33.
    const auto directory = static_cast<int32_t>(wad.size());
    for (const WadEntry& entry :
         {WadEntry{29, 4, NameBytes("FIRST")}, WadEntry{12, 17, NameBytes("SECOND")},
          WadEntry{12, 17, NameBytes("THIRD")}}) {
        // Room is made first and the entry then encoded into the last bytes, because growing the
        // vector can move its storage.
        wad.resize(wad.size() + WadEntry::Size);
        entry.Encode(wad.data() + wad.size() - WadEntry::Size);
    }
    // The header is written last, as the directory offset is known only after the lump data has
    // been laid out.
    WadHeader{{'P', 'W', 'A', 'D'}, 3, directory}.Encode(wad.data());
    WriteFileBytes("a.WAD", wad);
    ASSERT_EQ(RunLumpressCapturing({"-fast", "a", "b"}).status, 0);

    Bytes expected = TextBytes("LMPZ");
    expected.resize(12);
    WriteInt(expected, 4, 3);
    // The hello text counts twice, once per entry: 12 + 4 + 15 + 15 = 46. The data follows the
    // directory's order, so "aaaa" comes first although it lies second in the WAD.
    WriteInt(expected, 8, 12 + 4 + 15 + 15);
    expected.insert(expected.end(), {'a', 'a', 'a', 'a'});
    expected.insert(expected.end(), HelloStream().begin(), HelloStream().end());
    expected.insert(expected.end(), HelloStream().begin(), HelloStream().end());
    AppendEntry(expected, 12, 4, 4, "FIRST");
    AppendEntry(expected, 16, 17, 15, "SECOND");
    AppendEntry(expected, 31, 17, 15, "THIRD");
    EXPECT_EQ(ReadFileBytes("b.WAD"), expected);
}

// The percentage kept is cut to a whole number before it is taken from 100. Of 200000 bytes, any
// stored size below 2000 therefore shows as 100, though the lump is not gone.
TEST_F(Lumpress, LumpShrunkAboveNinetyNinePercentShowsAHundred) {
    WriteFileBytes("a.WAD", BuildWad({Lump("FLAT", Bytes(200000, 7))}));
    const RunResult run = RunLumpressCapturing({"a", "b"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("(100%)\n"), std::string::npos) << run.output;
}

// The arguments are the stored size and the original size. 30000000 times 100 is 3000000000,
// beyond INT32_MAX, so a 32-bit product would give a wrong percentage. The row (1, 101) fixes the
// rounding: 0 percent kept, 100 saved.
TEST(LumpressSavingPercent, StaysRightForLumpsBeyondThirtyTwoBitProducts) {
    EXPECT_EQ(SavingPercent(1, 1), 0);
    EXPECT_EQ(SavingPercent(95, 100), 5);
    EXPECT_EQ(SavingPercent(1, 101), 100);
    EXPECT_EQ(SavingPercent(30000000, 30000000), 0);
    EXPECT_EQ(SavingPercent(1500000000, 2000000000), 25);
    EXPECT_EQ(SavingPercent(INT32_MAX, INT32_MAX), 0);
}

// ---------------------------------------------------------------------------------------
// Failures: the message, status 1, and no file created or changed.

Bytes HeaderOnly(const char* magic, int32_t count, int32_t directory) {
    Bytes wad(WadHeader::Size);
    WadHeader header{{}, count, directory};
    // Copies four characters by count, since a string copy would stop inside "PW\0D". The magic
    // passed in must have at least four characters.
    std::copy_n(magic, 4, header.magic.begin());
    header.Encode(wad.data());
    return wad;
}

// One lump whose entry is rewritten to point at `offset` and `size`.
Bytes WadWithLumpAt(int32_t offset, int32_t size) {
    Bytes wad = BuildWad({Lump("DATA", TextBytes("data"))});
    // The header's 12 bytes and the 4 bytes of data put the single directory entry at 16, with its
    // offset field there and its size field at 20.
    WriteInt(wad, 16, offset);
    WriteInt(wad, 20, size);
    return wad;
}

// 2048 entries that share one lump of 1 MiB: each is stored, so the archive would need
// offsets beyond 32 bits.
Bytes SharedBeyondTwoGiB() {
    // 2048 times 1 MiB is 2^31, one more than INT32_MAX. The lumps would shrink a great deal, yet
    // the refusal is expected before any output line, so the limit concerns their full sizes. The
    // WAD itself stays little over 1 MiB.
    Bytes wad = BuildWad({Lump("SHARED", Bytes(size_t{1} << 20, 7))});
    // The entry is copied out first, because inserting a vector's own elements into it is not
    // allowed.
    const Bytes entry(wad.end() - WadEntry::Size, wad.end());
    for (int i = 1; i < 2048; ++i) {
        wad.insert(wad.end(), entry.begin(), entry.end());
    }
    WriteInt(wad, 4, 2048);
    return wad;
}

// Here text is the complete output, so it also fixes how far the run got before it failed. An
// empty wad leaves a.WAD absent.
struct FailureCase {
    const char* what;
    Bytes wad; // written as a.WAD unless empty
    std::vector<std::string> arguments;
    std::string text;
};

class LumpressFailures : public InTemporaryDirectory,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LumpressFailures, PrintTheirMessageAndLeaveEveryFileAsItWas) {
    const FailureCase& row = GetParam();
    if (!row.wad.empty()) {
        WriteFileBytes("a.WAD", row.wad);
    }
    WriteFileBytes("b.WAD", EarlierArchive);
    // Listed after both files are in place, so that a leftover temporary file or a newly created
    // output would show as a difference.
    const std::vector<std::string> before = FilesInCurrentDirectory();

    const RunResult run = RunLumpressCapturing(row.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, row.text);
    EXPECT_EQ(FilesInCurrentDirectory(), before);
    EXPECT_EQ(ReadFileBytes("b.WAD"), EarlierArchive);
    // Matters most for the rows whose output is the input itself, where a run that went on would
    // replace a.WAD.
    if (!row.wad.empty()) {
        EXPECT_EQ(ReadFileBytes("a.WAD"), row.wad);
    }
}

// With ".WAD" this makes 256 characters, one more than the longest name accepted.
const std::string LongName(252, 'x');
const Bytes GoodWad = BuildWad({Lump("DATA", TextBytes("data"))});
const std::string GoodStart = Lines({"opened a.WAD", "type:IWAD", "1 lumps"});

// The rows follow the order of the run's own checks: open, header, magic, lump count, directory,
// lumps, then the output. Two rows depend on arithmetic. A directory at 4 with one entry of 16
// bytes would end at 20 in a 12-byte file. An offset and size of INT32_MAX each sum to 4294967294,
// which wraps to -2 in 32 bits and would look like an end inside the file.
INSTANTIATE_TEST_SUITE_P(
    Table, LumpressFailures,
    ::testing::Values(
        FailureCase{"no input", {}, {"a", "b"}, "Unable to open a.WAD\n"},
        FailureCase{"input is a directory",
                    {},
                    {".", "b"},
                    "opened .\nUnable to read a WAD header from .\n"},
        FailureCase{"shorter than a header",
                    TextBytes("IWAD\1"),
                    {"a", "b"},
                    "opened a.WAD\nUnable to read a WAD header from a.WAD\n"},
        FailureCase{"other magic",
                    HeaderOnly("JUNK", 0, 12),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:JUNK", "Must be IWAD or PWAD"})},
        FailureCase{"magic in small letters",
                    HeaderOnly("iwad", 0, 12),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:iwad", "Must be IWAD or PWAD"})},
        FailureCase{"magic with a zero byte",
                    HeaderOnly("PW\0D", 0, 12),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:PW", "Must be IWAD or PWAD"})},
        FailureCase{"negative lump count",
                    HeaderOnly("IWAD", -1, 12),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:IWAD", "-1 lumps", "Bad lump count -1"})},
        FailureCase{"lump count beyond the file",
                    HeaderOnly("IWAD", INT32_MAX, 12),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:IWAD", "2147483647 lumps",
                           "WAD directory lies outside the file"})},
        FailureCase{
            "directory past the end",
            HeaderOnly("PWAD", 1, 4),
            {"a", "b"},
            Lines({"opened a.WAD", "type:PWAD", "1 lumps", "WAD directory lies outside the file"})},
        FailureCase{
            "directory at a negative offset",
            HeaderOnly("PWAD", 0, -4),
            {"a", "b"},
            Lines({"opened a.WAD", "type:PWAD", "0 lumps", "WAD directory lies outside the file"})},
        FailureCase{"lump past the end",
                    WadWithLumpAt(12, 100),
                    {"a", "b"},
                    GoodStart + "Lump 0 (DATA) lies outside the file\n"},
        FailureCase{"lump at a negative offset",
                    WadWithLumpAt(-2, 4),
                    {"a", "b"},
                    GoodStart + "Lump 0 (DATA) lies outside the file\n"},
        FailureCase{"lump offset and size overflowing",
                    WadWithLumpAt(INT32_MAX, INT32_MAX),
                    {"a", "b"},
                    GoodStart + "Lump 0 (DATA) lies outside the file\n"},
        FailureCase{"shared data beyond 2 GiB",
                    SharedBeyondTwoGiB(),
                    {"a", "b"},
                    Lines({"opened a.WAD", "type:IWAD", "2048 lumps",
                           "The archive would be larger than 2 GiB"})},
        FailureCase{"argument left over",
                    GoodWad,
                    {"a", "b", "c"},
                    GoodStart + "incorrect number of arguments\n"},
        FailureCase{"output in a missing directory",
                    GoodWad,
                    {"a", "missing/b"},
                    GoodStart + "Unable to create missing/b.WAD\n"},
        FailureCase{
            "output is a directory", GoodWad, {"a", "."}, GoodStart + "Unable to create .\n"},
        FailureCase{"output is the input",
                    GoodWad,
                    {"a", "a"},
                    GoodStart + "Input and output are the same file: a.WAD\n"},
        FailureCase{"output is the input spelt otherwise",
                    GoodWad,
                    {"a", "./a.WAD"},
                    GoodStart + "Input and output are the same file: ./a.WAD\n"},
        FailureCase{"input name too long",
                    {},
                    {LongName, "b"},
                    "File name too long: " + LongName + ".WAD\n"},
        FailureCase{"output name too long",
                    GoodWad,
                    {"a", LongName},
                    GoodStart + "File name too long: " + LongName + ".WAD\n"}),
    CaseName());

TEST_F(Lumpress, LongestNameThatFitsIsAccepted) {
    const std::string name(251, 'y'); // 255 bytes with ".WAD", also the longest file name
    WriteFileBytes(name + ".WAD", GoodWad);
    EXPECT_EQ(RunLumpressCapturing({name, "b"}).status, 0);
    WriteFileBytes("a.WAD", GoodWad);
    // As an output the name already has the full 255 bytes, so a temporary file named by adding
    // anything to it could not be created.
    const RunResult asOutput = RunLumpressCapturing({"a", name});
    EXPECT_EQ(asOutput.status, 0) << asOutput.output;
    EXPECT_EQ(ReadFileBytes(name + ".WAD"), ReadFileBytes("b.WAD"));
}

// The names differ and the link is a separate directory entry, so comparing paths as text would
// not find the match. The input must still hold its own bytes afterwards.
TEST_F(Lumpress, OutputLinkedToTheInputIsRefused) {
    WriteFileBytes("a.WAD", GoodWad);
    std::filesystem::create_symlink("a.WAD", "link.WAD");
    const RunResult run = RunLumpressCapturing({"a", "link"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, GoodStart + "Input and output are the same file: link.WAD\n");
    EXPECT_EQ(ReadFileBytes("a.WAD"), GoodWad);
}

TEST_F(Lumpress, CompleteRunReplacesAnEarlierArchiveAndLeavesNoTemporaryFile) {
    WriteFileBytes("a.WAD", GoodWad);
    WriteFileBytes("b.WAD", EarlierArchive);
    EXPECT_EQ(RunLumpressCapturing({"a", "b"}).status, 0);
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"a.WAD", "b.WAD"}));
    const Bytes archive = ReadFileBytes("b.WAD");
    // The earlier archive does not begin with this magic, so finding it proves that the file was
    // replaced.
    EXPECT_EQ(Bytes(archive.begin(), archive.begin() + 4), TextBytes("LMPZ"));
}

// Files may grow to `bytes` at most while it lives; a write beyond fails instead of
// raising a signal.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns
        // an error that the compressor can report. The signal stays ignored after the object is
        // gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Lowers the soft limit alone. The hard limit is kept, so the destructor may raise the
        // soft one back without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }

  private:
    rlimit previous_{};
};

// A run from a.WAD into b.WAD, which held EarlierArchive, that ended on a write error:
// status 1 and the message last, b.WAD as it was, and no temporary file.
void ExpectWriteFailureKeptTheEarlierArchive(const RunResult& run) {
    EXPECT_EQ(run.status, 1);
    const std::string failure = "error writing output file\n";
    // Stops here if the output is shorter than the message, because the unsigned subtraction below
    // would otherwise wrap and substr would throw. Lump lines may come before the message.
    ASSERT_GE(run.output.size(), failure.size());
    EXPECT_EQ(run.output.substr(run.output.size() - failure.size()), failure);
    EXPECT_EQ(ReadFileBytes("b.WAD"), EarlierArchive);
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"a.WAD", "b.WAD"}));
}

TEST_F(Lumpress, FailedWriteLeavesTheEarlierArchiveAndNoTemporaryFile) {
    WriteFileBytes("a.WAD", BuildWad({Lump("PERIOD", Periodic(256, 8))}));
    WriteFileBytes("b.WAD", EarlierArchive);
    RunResult run;
    {
        // The limit covers the whole process, so it lives just for the run and is lifted before
        // the checks. The 2048-byte lump has to take the archive past 1024 bytes, or no write
        // would fail.
        const FileSizeLimit limit(1024);
        run = RunLumpressCapturing({"a", "b"});
    }
    ExpectWriteFailureKeptTheEarlierArchive(run);
}

// ---------------------------------------------------------------------------------------
// Lumps that repeat earlier ones take their stored bytes: the archive stays the one that
// the passes give lump by lump.

// What a run stores for `lump`: the result of every pass that made it strictly smaller,
// one pass at most in fast mode.
Bytes StoredAfterPasses(const Bytes& lump, bool fast) {
    // For the 6000-byte lump the sizes go 439, 85, 60 and 65, so the 60-byte result is returned. A
    // pass of equal size is dropped too. The loop ends because each kept result is strictly
    // smaller than the last.
    Bytes stored = lump;
    for (;;) {
        Bytes next = OnePass(stored);
        if (next.size() >= stored.size()) {
            return stored;
        }
        stored = std::move(next);
        if (fast) {
            return stored;
        }
    }
}

// Repeats of a compressible lump, of one that no pass shrinks and of one that differs
// from the first in its last byte only; between them more lumps of one size than the
// remembered results hold, so that the first ones are forgotten and compressed again.
std::vector<TestLump> RepeatingLumps() {
    const Bytes shrinks = Periodic(7, 300);
    Bytes lastByteDiffers = shrinks;
    // Flipping one bit of the final byte keeps the length, so a match judged by size or by the
    // leading bytes would wrongly give B the stored bytes of A.
    lastByteDiffers.back() ^= 1;
    const Bytes unchanged = RandomBytes(shrinks.size(), 256, 1);
    std::vector<TestLump> lumps{Lump("A", shrinks), Lump("B", lastByteDiffers), Lump("A2", shrinks),
                                Lump("C", unchanged), Lump("C2", unchanged)};
    // Each of the 30 lumps has its own seed, so they differ although all are 40000 bytes long.
    for (uint32_t i = 0; i < 30; ++i) {
        lumps.push_back(Lump("F" + std::to_string(i), RandomBytes(40000, 6, 10 + i)));
    }
    // Five lumps stand before the F series, so index 5 + 3 is F3.
    lumps.push_back(Lump("F3AGAIN", lumps[5 + 3].data));
    for (const char* name : {"A", "B", "C"}) {
        // Finds the first lump of that name, so A3, B3 and C3 repeat data that was last seen
        // before the whole F series.
        const auto first = std::find_if(lumps.begin(), lumps.end(),
                                        [&](const TestLump& lump) { return lump.name == name; });
        lumps.push_back(Lump(std::string(name) + "3", first->data));
    }
    return lumps;
}

TEST_F(Lumpress, RepeatedLumpsAreStoredAsThePassesStoreThem) {
    const std::vector<TestLump> lumps = RepeatingLumps();
    WriteFileBytes("in.WAD", BuildWad(lumps));
    for (const bool fast : {false, true}) {
        std::vector<Bytes> expected;
        for (const TestLump& lump : lumps) {
            // Worked out once per mode from the raw lump, with no memory of earlier lumps, and
            // then used for both thread counts. A result taken from the wrong earlier lump
            // therefore shows up here.
            expected.push_back(StoredAfterPasses(lump.data, fast));
        }
        for (const char* threads : {"1", "2"}) {
            std::vector<std::string> arguments{"-j", threads, "in", "out"};
            if (fast) {
                arguments.push_back("-fast");
            }
            ASSERT_EQ(RunLumpressCapturing(arguments).status, 0);
            const Bytes archive = ReadFileBytes("out.WAD");
            for (size_t i = 0; i < lumps.size(); ++i) {
                const ArchiveEntry entry = ArchiveEntryAt(archive, static_cast<int>(i));
                // Stops at a wrong size, since the byte comparison below takes its range from the
                // entry.
                ASSERT_EQ(entry.storedSize, static_cast<int32_t>(expected[i].size()))
                    << lumps[i].name << (fast ? " fast, " : " normal, ") << threads;
                EXPECT_EQ(Bytes(archive.begin() + entry.dataOffset,
                                archive.begin() + entry.dataOffset + entry.storedSize),
                          expected[i])
                    << lumps[i].name << (fast ? " fast, " : " normal, ") << threads;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Threads: the archive and every line as with one thread, whatever finishes first.

// Lumps of many kinds and sizes; the longest ones, of about the same size, are more than
// the work budget of several threads holds at once.
std::vector<TestLump> MixedLumps() {
    std::vector<TestLump> lumps;
    // Of the 48 lumps, 8 are empty, 8 are random bytes of a little over 20000, and 8 are periodic
    // with 900 to 12300 bytes. The other 24 are random over 4 to 6 values and grow to 4560 bytes
    // at i = 47. Mixing long and short lumps lets later ones finish before earlier ones. The index
    // doubles as the seed, so each run of the test gets the same data.
    for (uint32_t i = 0; i < 48; ++i) {
        const std::string name = "L" + std::to_string(i);
        switch (i % 6) {
        case 0:
            lumps.push_back(TestLump{name, {}, 0});
            break;
        case 1:
            lumps.push_back(Lump(name, RandomBytes(20000 + i, 256, i))); // stored unchanged
            break;
        case 2:
            lumps.push_back(Lump(name, Periodic(static_cast<int>(3 + i % 40), 300)));
            break;
        default:
            lumps.push_back(Lump(name, RandomBytes(1 + i * 97, static_cast<int>(4 + i % 3), i)));
        }
    }
    return lumps;
}

size_t ThreadsOfThisProcess() {
    // Linux keeps one entry in this directory for each live thread of the process.
    return EntriesIn("/proc/self/task");
}

TEST_F(Lumpress, ThreadsGiveTheArchiveAndLinesOfOneThread) {
    WriteFileBytes("in.WAD", BuildWad(MixedLumps()));
    for (const char* mode : {"", "-fast"}) {
        std::vector<std::string> arguments{"-j", "1", "in", "out"};
        // An empty argument would be counted as a name, so normal mode adds none.
        if (*mode != 0) {
            arguments.push_back(mode);
        }
        const RunResult single = RunLumpressCapturing(arguments);
        ASSERT_EQ(single.status, 0) << single.output;
        const Bytes archive = ReadFileBytes("out.WAD");
        for (const char* threads : {"2", "3", "16"}) {
            // Replaces the count after "-j" and leaves the rest alone, so any difference in lines
            // or bytes comes from the number of threads.
            arguments[1] = threads;
            const RunResult run = RunLumpressCapturing(arguments);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.output, single.output) << threads << " threads " << mode;
            EXPECT_EQ(ReadFileBytes("out.WAD"), archive) << threads << " threads " << mode;
        }
    }
}

// A write that fails part-way, while other threads still compress later lumps.
TEST_F(Lumpress, FailureWithThreadsLeavesTheEarlierArchiveAndNoThread) {
    WriteFileBytes("a.WAD", BuildWad(MixedLumps()));
    WriteFileBytes("b.WAD", EarlierArchive);
    // ThreadSanitizer's runtime starts a thread of its own along with the first thread
    // the program starts, and keeps it: one started first has it counted before as after.
    std::thread([] {}).join();
    const size_t threadsBefore = ThreadsOfThisProcess();
    RunResult run;
    {
        // The random lumps are stored unchanged, and the first five of them, up to L25, already
        // come to 100065 bytes. The limit is thus reached with more than twenty lumps still to
        // come.
        const FileSizeLimit limit(100000);
        run = RunLumpressCapturing({"-j", "4", "a", "b"});
    }
    // Equal counts mean that the run had ended its worker threads before it returned, on the
    // failure path as well.
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
    ExpectWriteFailureKeptTheEarlierArchive(run);
}

// ---------------------------------------------------------------------------------------
// --help and --version, taken alone; among other arguments they are names.

TEST_F(Lumpress, HelpDescribesEveryOptionAndSucceeds) {
    for (const char* option : {"--help", "-h"}) {
        const RunResult run = RunLumpressCapturing({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output.substr(0, LumpressUsage.size()), LumpressUsage);
        // The newline and two spaces tie each match to the start of an option's own line, so a
        // mention inside the usage line does not count.
        for (const char* described :
             {"\n  -fast ", "\n  -j N ", "\n  -h, --help ", "\n  --version "}) {
            EXPECT_NE(run.output.find(described), std::string::npos) << described;
        }
    }
    EXPECT_TRUE(FilesInCurrentDirectory().empty());
}

TEST_F(Lumpress, VersionIsTheLibrarysAndSucceeds) {
    const RunResult run = RunLumpressCapturing({"--version"});
    EXPECT_EQ(run.status, 0);
    // The expected number is taken from the library, so the test need not change with a new
    // version.
    EXPECT_EQ(run.output, std::string("lumpress ") + lmpz_version_string() + "\n");
}

// With two or three arguments the first is opened as the input, and .WAD is added because it has
// no dot. Four arguments without a leading "-j" are too many, which gives the usage text instead.
TEST_F(Lumpress, TakesHelpAndVersionAmongOtherArgumentsAsNames) {
    EXPECT_EQ(RunLumpressCapturing({"--help", "b"}).output, "Unable to open --help.WAD\n");
    EXPECT_EQ(RunLumpressCapturing({"-h", "--version", "c"}).output, "Unable to open -h.WAD\n");
    EXPECT_EQ(RunLumpressCapturing({"--version", "--help", "b", "c"}).output, LumpressUsage);
}

// ---------------------------------------------------------------------------------------
// The built program itself: exit status and standard output.

RunResult RunProgram(const std::string& command) {
    // The shell sends standard output alone to the file, so a message printed to standard error
    // would be missing from the result.
    const int status = std::system((command + " > stdout.txt").c_str());
    std::ifstream file("stdout.txt");
    std::stringstream text;
    text << file.rdbuf();
    // Removed at once so that it does not remain among the files of the test's directory.
    std::remove("stdout.txt");
    // -1 stands for a program that did not exit by itself, for example one ended by a signal, and
    // cannot be mistaken for an exit status.
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST_F(Lumpress, BuiltProgramPrintsToStandardOutputAndExits) {
    EXPECT_EQ(RunProgram(LUMPRESS_PATH).status, 1);
    EXPECT_EQ(RunProgram(LUMPRESS_PATH).output, LumpressUsage);
    WriteFileBytes("in.WAD", BuildWad(GoldenLumps()));
    const RunResult run = RunProgram(std::string(LUMPRESS_PATH) + " -fast in out");
    EXPECT_EQ(run.status, 0);
    // Read before the captured run below, which writes out.WAD again; the last line compares the
    // two archives.
    const Bytes written = ReadFileBytes("out.WAD");
    EXPECT_EQ(run.output, RunLumpressCapturing({"-fast", "in", "out"}).output);
    EXPECT_EQ(written, ReadFileBytes("out.WAD"));
}

} // namespace
