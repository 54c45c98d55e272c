// SPDX-License-Identifier: BSD-2-Clause
#include "case_name.h"
#include "lmpz.h"
#include "test_files.h"
#include "unlumpress.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The fixture of the cases below that need no table of their own.
class Unlumpress : public InTemporaryDirectory {};

// Seven lumps whose order and sizes the tables below rely on: SampleWith replaces by index, the
// damage cases compute entry offsets from it, and the expected messages and listing quote its
// names and sizes. START is empty, NEGATIVE carries a size of -5 without data, and the others hold
// 1, 300, 17, 15000 and 1200 bytes. Adding or moving a lump means reworking those tables and the
// count of 7 in the messages.
std::vector<TestLump> SampleLumps() {
    return {TestLump{"START", {}, 0},           Lump("ONE", {0x61}),
            Lump("ZEROS", ZerosBlock()),        Lump("HELLO", HelloBlock()),
            TestLump{"NEGATIVE", {}, -5},       Lump("PERIOD", Periodic(3, 5000)),
            Lump("TEXT", Periodic(40, 30, 'A'))};
}

struct ModeCase {
    const char* what;
    // The whole Lumpress command line, not just the mode switch. It has to name a and b, because
    // the test writes a.WAD beforehand and restores from b.WAD afterwards.
    std::vector<std::string> arguments;
};

class UnlumpressRoundTrip : public InTemporaryDirectory,
                            public ::testing::WithParamInterface<ModeCase> {};

// Compresses a.WAD into b.WAD, restores that into c.WAD and compares all bytes, so header,
// directory and lump order count as well as the data. This can only hold for a WAD laid out the
// way the restorer writes one, which BuildWad supplies. Lumpress is given bare names here, while
// Unlumpress gets them with their extension.
TEST_P(UnlumpressRoundTrip, RestoresAWadOfItsOwnLayoutByteForByte) {
    const Bytes original = BuildWad(SampleLumps(), "PWAD");
    WriteFileBytes("a.WAD", original);
    ASSERT_EQ(RunLumpressCapturing(GetParam().arguments).status, 0);
    // The original was built as a PWAD, so -pwad is needed: without it the restored file is an
    // IWAD and its header would differ.
    const RunResult restore = RunUnlumpressCapturing({"-pwad", "b.WAD", "c.WAD"});
    EXPECT_EQ(restore.status, 0);
    EXPECT_EQ(restore.output, "restored 7 lumps into c.WAD\n");
    EXPECT_EQ(ReadFileBytes("c.WAD"), original);
}

INSTANTIATE_TEST_SUITE_P(BothModes, UnlumpressRoundTrip,
                         ::testing::Values(ModeCase{"normal", {"a", "b"}},
                                           ModeCase{"fast", {"-fast", "a", "b"}}),
                         CaseName());

TEST_F(Unlumpress, RestoresIwadByDefault) {
    const Bytes original = BuildWad(SampleLumps(), "IWAD");
    WriteFileBytes("a.WAD", original);
    ASSERT_EQ(RunLumpressCapturing({"a", "b"}).status, 0);
    ASSERT_EQ(RunUnlumpressCapturing({"b.WAD", "c.WAD"}).status, 0);
    EXPECT_EQ(ReadFileBytes("c.WAD"), original);
}

// ---------------------------------------------------------------------------------------
// Checking an archive against a WAD reports the first difference.

struct DifferenceCase {
    const char* what;
    std::vector<TestLump> lumps; // of the WAD checked against the archive of SampleLumps
    std::string text;
};

// Returns the sample with one lump exchanged, so a difference case departs from the archive at a
// single known place. The index is not checked and must be below 7.
std::vector<TestLump> SampleWith(size_t index, const TestLump& lump) {
    std::vector<TestLump> lumps = SampleLumps();
    lumps[index] = lump;
    return lumps;
}

class UnlumpressDifferences : public InTemporaryDirectory,
                              public ::testing::WithParamInterface<DifferenceCase> {};

// The output is compared as a whole, so a second reported difference would fail the test. The
// count case shows the order of the checks: its only lump, ONE, also differs in name from START at
// index 0, yet just the counts are reported.
TEST_P(UnlumpressDifferences, AreReportedFirstOnly) {
    WriteFileBytes("a.WAD", BuildWad(SampleLumps()));
    ASSERT_EQ(RunLumpressCapturing({"a", "b"}).status, 0);
    WriteFileBytes("other.WAD", BuildWad(GetParam().lumps));
    const RunResult check = RunUnlumpressCapturing({"-verify", "b.WAD", "other.WAD"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.output, GetParam().text);
}

Bytes HelloWithOneByteChanged() {
    Bytes hello = HelloBlock();
    // Index 12 lies inside the 17 bytes of the block, so the size stays equal and the comparison
    // gets as far as the contents. The expected message names this same offset.
    hello[12] = 'X';
    return hello;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnlumpressDifferences,
    ::testing::Values(
        DifferenceCase{"one byte", SampleWith(3, Lump("HELLO", HelloWithOneByteChanged())),
                       "Lump 3 (HELLO): byte 12 differs\n"},
        DifferenceCase{"size", SampleWith(6, Lump("TEXT", Periodic(40, 29, 'A'))),
                       "Lump 6 (TEXT): size differs: archive 1200, WAD 1160\n"},
        DifferenceCase{"negative size", SampleWith(4, TestLump{"NEGATIVE", {}, -6}),
                       "Lump 4 (NEGATIVE): size differs: archive -5, WAD -6\n"},
        DifferenceCase{"name", SampleWith(1, Lump("TWO", {0x61})),
                       "Lump 1 (ONE): name differs: WAD has TWO\n"},
        DifferenceCase{"count", {Lump("ONE", {0x61})}, "Lump counts differ: archive 7, WAD 1\n"}),
    CaseName());

TEST_F(Unlumpress, AcceptsTheWadTheArchiveCameFrom) {
    WriteFileBytes("a.WAD", BuildWad(SampleLumps()));
    ASSERT_EQ(RunLumpressCapturing({"a", "b"}).status, 0);
    const RunResult check = RunUnlumpressCapturing({"-verify", "b.WAD", "a.WAD"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "b.WAD matches a.WAD\n");
}

// ---------------------------------------------------------------------------------------
// Damaged archives are reported, never read out of bounds.

struct DamagedArchiveCase {
    const char* what;
    size_t at; // offset of the int32 to overwrite in the archive of SampleLumps
    int32_t value;
    std::string text;
};

class UnlumpressDamage : public InTemporaryDirectory,
                         public ::testing::WithParamInterface<DamagedArchiveCase> {};

// Overwrites one int32 in a good archive, then expects the restore to fail with exactly the given
// message. Both stream cases depend on how -fast encoded the lumps, so their texts may change if
// the mode does.
TEST_P(UnlumpressDamage, IsReportedWithTheLumpConcerned) {
    WriteFileBytes("a.WAD", BuildWad(SampleLumps()));
    ASSERT_EQ(RunLumpressCapturing({"-fast", "a", "b"}).status, 0);
    Bytes archive = ReadFileBytes("b.WAD");
    const size_t directory = static_cast<size_t>(ReadInt32(archive.data() + 8));
    // Offsets below 12 address the header, where the magic is at 0, the lump count at 4 and the
    // directory's offset at 8. Larger ones count from the start of the directory: EntrySize * 2 +
    // 8 is 48, the storedSize of lump 2. The first three fields of entry 0 therefore can't be
    // reached, as 0, 4 and 8 mean the header.
    const size_t at = GetParam().at < 12 ? GetParam().at : directory + GetParam().at;
    WriteInt(archive, at, GetParam().value);
    WriteFileBytes("b.WAD", archive);
    const RunResult restore = RunUnlumpressCapturing({"b.WAD", "c.WAD"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_EQ(restore.output, GetParam().text);
    // Even when the damage sits in lump 2 or 3, behind intact lumps, a failed restore must leave
    // no output file.
    EXPECT_FALSE(FileExists("c.WAD"));
}

// Directory entries are 20 bytes: dataOffset, size, storedSize, name.
constexpr size_t EntrySize = 20;

INSTANTIATE_TEST_SUITE_P(
    Table, UnlumpressDamage,
    ::testing::Values(
        DamagedArchiveCase{"magic", 0, 0x44414D57, "b.WAD: not an LMPZ archive\n"},
        DamagedArchiveCase{"negative count", 4, -1, "b.WAD: bad lump count\n"},
        DamagedArchiveCase{"count past the end", 4, 100,
                           "b.WAD: archive directory lies outside the file\n"},
        DamagedArchiveCase{"stored size above size", EntrySize * 2 + 8, 301,
                           "Lump 2 (ZEROS): stored size does not fit the lump's size\n"},
        DamagedArchiveCase{"data past the directory", EntrySize * 3, 1000000,
                           "Lump 3 (HELLO): stored data lies outside the archive's data\n"},
        DamagedArchiveCase{"lump grown beyond its stream", EntrySize * 2 + 4, 290,
                           "Lump 2 (ZEROS): damaged stream: a stage is longer than the lump\n"},
        DamagedArchiveCase{
            "lump longer than its stream gives", EntrySize * 3 + 4, 18,
            "Lump 3 (HELLO): damaged stream: match reaches back before the first byte\n"}),
    CaseName());

// ---------------------------------------------------------------------------------------
// -list prints the directory as a table; --help and --version are taken alone.

struct ListCase {
    const char* what;
    std::vector<TestLump> lumps;
    std::string text;
};

class UnlumpressList : public InTemporaryDirectory,
                       public ::testing::WithParamInterface<ListCase> {};

// Saved is rounded up in the expected tables: HELLO saves 2 of 17 bytes, 11.8 percent, shown as
// 12%, and the totals save 15210 of 16518, 92.1 percent, shown as 93%. PERIOD thus reads 100%
// although 64 bytes are stored. A size of zero gives a dash instead of a division, and the
// negative size is listed and totalled as 0.
TEST_P(UnlumpressList, ShowsEveryLumpAndTheTotals) {
    WriteFileBytes("a.WAD", BuildWad(GetParam().lumps));
    ASSERT_EQ(RunLumpressCapturing({"a", "b"}).status, 0);
    const RunResult list = RunUnlumpressCapturing({"-list", "b.WAD"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output, GetParam().text);
    // Listing must not write anything, so only the WAD and its archive may be present.
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"a.WAD", "b.WAD"}));
}

// Names with bytes that are no printable ASCII, a space or a backslash stay one word
// and widen their column.
INSTANTIATE_TEST_SUITE_P(
    Table, UnlumpressList,
    ::testing::Values(ListCase{"sample", SampleLumps(),
                               "Lump  Name            Size      Stored  Saved\n"
                               "   0  START              0           0      -\n"
                               "   1  ONE                1           1     0%\n"
                               "   2  ZEROS            300          28    91%\n"
                               "   3  HELLO             17          15    12%\n"
                               "   4  NEGATIVE           0           0      -\n"
                               "   5  PERIOD         15000          64   100%\n"
                               "   6  TEXT            1200        1200     0%\n"
                               "7 lumps              16518        1308    93%\n"},
                      ListCase{"one lump",
                               {Lump("A B\\\x01\xE9", {0x61})},
                               "Lump  Name                    Size      Stored  Saved\n"
                               "   0  A\\x20B\\\\\\x01\\xE9           1           1     0%\n"
                               "1 lump                           1           1     0%\n"},
                      ListCase{"empty",
                               {},
                               "Lump  Name            Size      Stored  Saved\n"
                               "0 lumps                  0           0      -\n"}),
    CaseName());

TEST_F(Unlumpress, ListOfNoArchiveFails) {
    const RunResult list = RunUnlumpressCapturing({"-list", "missing.lmp"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.output, "Unable to open missing.lmp\n");
}

// Wrong arguments must print exactly this text, while the help only has to begin with it. Options
// described solely in the help, such as -list, therefore don't belong here.
const std::string UnlumpressUsage =
    "Lumpress archive restorer\n"
    "Usage: UNLUMPRESS [-pwad] <archive> <wadfile>   restore the WAD\n"
    "       UNLUMPRESS -verify <archive> <wadfile>   check the archive against the WAD\n";

TEST_F(Unlumpress, HelpDescribesEveryOptionAndSucceeds) {
    for (const char* option : {"--help", "-h"}) {
        const RunResult run = RunUnlumpressCapturing({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output.substr(0, UnlumpressUsage.size()), UnlumpressUsage);
        // The leading newline and two spaces match an option at the start of its own description
        // line, so its mention in the usage lines above doesn't satisfy the search.
        for (const char* described : {"UNLUMPRESS -list <archive>", "\n  -pwad ", "\n  -verify ",
                                      "\n  -list ", "\n  -h, --help ", "\n  --version "}) {
            EXPECT_NE(run.output.find(described), std::string::npos) << described;
        }
    }
    EXPECT_TRUE(FilesInCurrentDirectory().empty());
}

TEST_F(Unlumpress, VersionIsTheLibrarysAndSucceeds) {
    const RunResult run = RunUnlumpressCapturing({"--version"});
    EXPECT_EQ(run.status, 0);
    // The number comes from the library at run time, so a new release needs no change here.
    EXPECT_EQ(run.output, std::string("unlumpress ") + lmpz_version_string() + "\n");
}

// The usage lines stay those of before for every form that is not one of the programs.
TEST_F(Unlumpress, WrongArgumentsPrintTheUsage) {
    // Covers no arguments, too few, too many, and options combined with the wrong number of names.
    // Two plain names are missing on purpose, since they form a valid restore.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"a"}, {"-list"}, {"--help", "a", "b"}, {"-list", "a", "b"}, {"a", "b", "c", "d"}};
    for (const std::vector<std::string>& arguments : wrong) {
        const RunResult run = RunUnlumpressCapturing(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, UnlumpressUsage);
    }
}

} // namespace
