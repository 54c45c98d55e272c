// SPDX-License-Identifier: BSD-2-Clause
// Hostile archives and outputs: what a careless or malicious user may hand the restorer,
// and what both programs do with outputs that are not plain new files.
#include "case_name.h"
#include "file_system.h"
#include "heap_peak.h"
#include "hostile_archives.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The archive that Lumpress writes for a WAD of the given lumps (`name` with a dot, used
// as it is).
void WriteArchiveOf(const std::vector<TestLump>& lumps, const std::string& name) {
    WriteFileBytes("source.WAD", BuildWad(lumps));
    // ASSERT_EQ in a helper returns from the helper alone, so when Lumpress fails the calling test
    // carries on, marked as failed, and source.WAD stays behind.
    ASSERT_EQ(RunLumpressCapturing({"source.WAD", name}).status, 0);
    // The source must go, because the tests compare whole directory listings such as {"in.x",
    // "out.x"} and would report it as a stray file.
    std::filesystem::remove("source.WAD");
}

void WriteSmallArchive(const std::string& name) {
    WriteArchiveOf({Lump("HELLO", HelloBlock()), Lump("ZEROS", ZerosBlock())}, name);
}

// Every regular file of the working directory with its bytes.
std::map<std::string, Bytes> Snapshot() {
    std::map<std::string, Bytes> files;
    for (const std::string& name : FilesInCurrentDirectory()) {
        // Folders such as "sub" have no bytes to read and are left out. Two hard links to one file
        // give two entries, one for each name.
        if (std::filesystem::is_regular_file(name)) {
            files[name] = ReadFileBytes(name);
        }
    }
    return files;
}

// The text is taken by value, so the table row it came from stays as written. In a working
// directory /tmp/x, "@/same.lmp" becomes "/tmp/x/same.lmp".
std::string WithWorkingDirectory(std::string text) {
    const std::string directory = std::filesystem::current_path().string();
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        text.replace(at, 1, directory);
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Archives and names: the message, the memory held, and the files left behind.

struct HostileCase {
    const char* what;
    // Runs in the temporary directory before the first snapshot, so whatever it writes counts as
    // present beforehand.
    std::function<void()> arrange;
    std::vector<std::string> arguments; // '@' stands for the working directory
    int status;
    std::string text; // '@' as in the arguments
    // Bytes of data that the archive truly holds, as opposed to the size its directory claims. It
    // sets the memory limit of the run, and 0 leaves just the fixed allowance.
    size_t largestRealLump;
    const char* created; // the file a complete run writes, or nullptr
};

class UnlumpressHostile : public InTemporaryDirectory,
                          public ::testing::WithParamInterface<HostileCase> {};

// Arranges the files, takes a snapshot, runs Unlumpress and takes another. The exit status, the
// exact output, the peak of the heap and the difference between the snapshots are then checked
// against the row.
TEST_P(UnlumpressHostile, EndsSoundlyHoldingMemoryForRealDataOnly) {
    const HostileCase& row = GetParam();
    row.arrange();
    const std::map<std::string, Bytes> before = Snapshot();
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments) {
        arguments.push_back(WithWorkingDirectory(argument));
    }

    RunResult run{};
    // The arguments are built beforehand and the snapshots are taken outside the lambda, so the
    // peak covers the run alone and not the test's own copies of the files.
    const size_t peak = HeapPeakDuring([&] { run = RunUnlumpressCapturing(arguments); });
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output, WithWorkingDirectory(row.text));
    // The limit follows the real data and never the claimed size. A row with 0 may hold less than
    // 16 MiB, one with a real 1 MiB less than 19 MiB, and one with 2 MiB less than 22 MiB.
    EXPECT_LT(peak, 3 * row.largestRealLump + 16 * MiB);
    std::map<std::string, Bytes> after = Snapshot();
    if (row.created != nullptr) {
        // erase() returns 1 only if the file was there, so this line checks that the output exists
        // and also takes it out of the comparison below.
        EXPECT_EQ(after.erase(row.created), 1u);
    }
    // Names and bytes are both compared, so this catches a changed archive, a partial output and a
    // leftover temporary file alike.
    EXPECT_EQ(after, before);
}

// The program repeats the output name as the user spelt it, so each row appends its own spelling
// and not a normalised path.
const std::string SameOutputMessage = "Archive and output are the same file: ";

// The two rows with slowly growing stages enclose a limit from both sides: 4 stages must be
// restored and 20 must be refused. A change to that limit has to keep both true.
INSTANTIATE_TEST_SUITE_P(
    Table, UnlumpressHostile,
    ::testing::Values(
        HostileCase{"same name",
                    [] { WriteSmallArchive("same.lmp"); },
                    {"same.lmp", "same.lmp"},
                    1,
                    SameOutputMessage + "same.lmp\n",
                    0,
                    nullptr},
        HostileCase{"same file through dot",
                    [] { WriteSmallArchive("same.lmp"); },
                    {"same.lmp", "./same.lmp"},
                    1,
                    SameOutputMessage + "./same.lmp\n",
                    0,
                    nullptr},
        HostileCase{"same file by absolute path",
                    [] { WriteSmallArchive("same.lmp"); },
                    {"same.lmp", "@/same.lmp"},
                    1,
                    SameOutputMessage + "@/same.lmp\n",
                    0,
                    nullptr},
        HostileCase{"same file through dot dot",
                    [] {
                        WriteSmallArchive("same.lmp");
                        // The folder has to exist, because the system looks up "sub" before it
                        // steps back through "..". Without it "sub/../same.lmp" would name no
                        // file.
                        std::filesystem::create_directory("sub");
                    },
                    {"-pwad", "same.lmp", "sub/../same.lmp"},
                    1,
                    SameOutputMessage + "sub/../same.lmp\n",
                    0,
                    nullptr},
        HostileCase{"checked against itself through a hard link",
                    [] {
                        WriteSmallArchive("same.lmp");
                        // A hard link is a second name of equal standing, with no link to resolve.
                        // Comparing cleaned-up paths would miss it; the identity of the file
                        // itself has to be compared.
                        std::filesystem::create_hard_link("same.lmp", "link.lmp");
                    },
                    {"-verify", "same.lmp", "link.lmp"},
                    1,
                    "Archive and WAD are the same file: link.lmp\n",
                    0,
                    nullptr},
        HostileCase{"2 GiB claimed, damaged stream",
                    [] {
                        // Two bytes of stream stand against a claim of almost 2 GiB. Reserving the
                        // claimed size up front would break the 16 MiB limit even though the
                        // message came out right.
                        WriteFileBytes("huge.lmp", OneLumpArchive(NearlyTwoGiB, {0xFF, 0x01}));
                    },
                    {"huge.lmp", "out.wad"},
                    1,
                    "Lump 0 (HUGE): damaged stream: match cut off by the end of the stream\n",
                    0,
                    nullptr},
        HostileCase{"300 MiB claimed, damaged stream",
                    [] {
                        // An allocation of 300 MiB may well succeed, so here it is the peak, not a
                        // failed allocation, that would reveal memory taken on the strength of the
                        // claim.
                        WriteFileBytes("huge.lmp", OneLumpArchive(300 * MiB, {0xFF, 0x01}));
                    },
                    {"huge.lmp", "out.wad"},
                    1,
                    "Lump 0 (HUGE): damaged stream: match cut off by the end of the stream\n",
                    0,
                    nullptr},
        HostileCase{"2 GiB claimed, valid first stage of 1 MiB",
                    [] {
                        // The damage shows up only after a stage that yields 1 MiB, so the program
                        // has real data in hand when it stops. That raises this row's limit to 3 +
                        // 16 = 19 MiB.
                        WriteFileBytes("huge.lmp",
                                       OneLumpArchive(NearlyTwoGiB, FirstStageBeforeDamage(MiB)));
                    },
                    {"huge.lmp", "out.wad"},
                    1,
                    "Lump 0 (HUGE): damaged stream: match reaches back before the first byte\n",
                    MiB,
                    nullptr},
        HostileCase{"many stages that each grow a little",
                    [] { WriteFileBytes("slow.lmp", SlowlyGrowingStages(size_t{64} * 1024, 20)); },
                    {"slow.lmp", "out.wad"},
                    1,
                    "Lump 0 (HUGE): damaged stream: its stages grow too slowly\n",
                    size_t{64} * 1024,
                    nullptr},
        HostileCase{"a few stages that each grow a little",
                    [] { WriteFileBytes("slow.lmp", SlowlyGrowingStages(size_t{64} * 1024, 4)); },
                    {"slow.lmp", "out.wad"},
                    0,
                    "restored 1 lump into out.wad\n",
                    size_t{64} * 1024,
                    "out.wad"},
        HostileCase{"real lump of 2 MiB in several passes",
                    [] { WriteArchiveOf({Lump("ZEROS", Bytes(2 * MiB, 0))}, "real.lmp"); },
                    {"real.lmp", "out.wad"},
                    0,
                    "restored 1 lump into out.wad\n",
                    2 * MiB,
                    "out.wad"}),
    CaseName());

// ---------------------------------------------------------------------------------------
// -verify closes the WAD whichever check refuses it.

class Unlumpress : public InTemporaryDirectory {};

// Counts the descriptors of the test process itself. Any descriptor that the listing needs is
// counted in each call alike, so only the difference between two calls has a meaning.
size_t OpenDescriptors() {
    return EntriesIn("/proc/self/fd");
}

// Each of the four WADs is refused for a reason of its own, so that different early exits of
// -verify are taken. The descriptor count afterwards must equal the count before.
TEST_F(Unlumpress, RefusedWadsLeaveNoHandleOpen) {
    WriteSmallArchive("a.lmp");
    const Bytes wad = BuildWad({Lump("HELLO", HelloBlock()), Lump("ZEROS", ZerosBlock())});
    Bytes lumpOutside = wad;
    WriteInt(lumpOutside, 12 + 4, 100000); // the first entry's size
    const std::vector<Bytes> refused = {TextBytes("IWAD"), TextBytes("not a WAD at all"),
                                        Bytes(wad.begin(), wad.end() - 1), lumpOutside};
    const size_t before = OpenDescriptors();
    // Repeating makes a leak plain: one handle lost on a single kind of refusal would raise the
    // count by 25 over the 100 runs.
    for (int round = 0; round < 25; ++round) {
        for (const Bytes& bytes : refused) {
            WriteFileBytes("b.wad", bytes);
            ASSERT_EQ(RunUnlumpressCapturing({"-verify", "a.lmp", "b.wad"}).status, 1);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

// ---------------------------------------------------------------------------------------
// Outputs that already exist: both programs share the replacing file.

struct Program {
    // Lets one test body drive either program. run() reads the "in.x" that arrange() wrote, so
    // arrange() must come first, and run() may be called again with another output name to get a
    // result to compare with.
    const char* name;
    std::function<void()> arrange; // writes the input "in"
    std::function<RunResult(const std::string& output)> run;
};

const Program LumpressProgram{
    "Lumpress", [] { WriteFileBytes("in.x", BuildWad({Lump("HELLO", HelloBlock())})); },
    [](const std::string& output) {
        return RunLumpressCapturing({"in.x", output});
    }};
const Program UnlumpressProgram{"Unlumpress", [] { WriteSmallArchive("in.x"); },
                                [](const std::string& output) {
                                    return RunUnlumpressCapturing({"in.x", output});
                                }};

struct ModeCase {
    const char* what;
    // Points at one of the two constants above, which live as long as the test program, so the
    // rows own nothing.
    const Program* program;
    mode_t mode;
    uid_t owner; // given to the earlier file when not 0; only a privileged run may
};

class ExistingOutput : public InTemporaryDirectory,
                       public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ExistingOutput, IsReplacedKeepingItsPermissionsAndOwner) {
    const ModeCase& row = GetParam();
    row.program->arrange();
    WriteFileBytes("out.x", TextBytes("earlier"));
    // The mode is set explicitly because the mode of a newly created file depends on the umask of
    // whoever runs the tests.
    ASSERT_EQ(chmod("out.x", row.mode), 0);
    // An ordinary user may not give files away, so chown fails and the row is skipped rather than
    // failed. Rows with owner 0 never reach the call.
    if (row.owner != 0 && chown("out.x", row.owner, row.owner) != 0) {
        GTEST_SKIP() << "only a privileged run may give a file to another owner";
    }
    EXPECT_EQ(row.program->run("out.x").status, 0);
    struct stat status;
    ASSERT_EQ(stat("out.x", &status), 0);
    // st_mode also holds the file type. The mask keeps the permission, set-id and sticky bits, so
    // 0100600 for a regular file becomes 0600.
    EXPECT_EQ(status.st_mode & 07777, row.mode);
    if (row.owner != 0) {
        EXPECT_EQ(status.st_uid, row.owner);
        EXPECT_EQ(status.st_gid, row.owner);
    }
    // Without this check a run that left the old file untouched would pass the mode and owner
    // checks above.
    EXPECT_NE(ReadFileBytes("out.x"), TextBytes("earlier"));
    // The vectors are compared in order, so this relies on the listing being sorted. A temporary
    // file left beside the output would appear as a third name.
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"in.x", "out.x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExistingOutput,
    ::testing::Values(ModeCase{"Lumpress_private", &LumpressProgram, 0600, 0},
                      ModeCase{"Lumpress_group", &LumpressProgram, 0660, 0},
                      ModeCase{"Lumpress_other_owner", &LumpressProgram, 0640, 4321},
                      ModeCase{"Unlumpress_private", &UnlumpressProgram, 0600, 0},
                      ModeCase{"Unlumpress_group", &UnlumpressProgram, 0640, 0},
                      ModeCase{"Unlumpress_other_owner", &UnlumpressProgram, 0600, 4321}),
    CaseName());

// An output that is a symbolic link stays a link, and the file at the end of its chain
// takes the new bytes by the same replacing, keeping its mode. Links are made in the
// order given; relative targets count from their link's folder.
struct LinkCase {
    const char* what;
    const Program* program;
    std::vector<std::pair<std::string, std::string>> links; // the link, what it holds
    std::string target;                                     // where the chain from "out.x" ends
    bool makeTarget;     // beforehand, holding other bytes, with mode 0640
    std::string refusal; // the last line of a run that refuses the output, or empty
};

// Every file, link and folder below the working directory.
std::vector<std::string> EntriesBelowWorkingDirectory() {
    std::vector<std::string> names;
    // By default the iterator does not descend through links to folders, so a link is listed as an
    // entry of its own and the walk stays inside the working directory.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        // Turns "./elsewhere/real.x" into "elsewhere/real.x", the form in which the expected names
        // are written.
        names.push_back(entry.path().lexically_relative(".").string());
    }
    // The order of directory iteration is unspecified, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

class LinkedOutput : public InTemporaryDirectory, public ::testing::WithParamInterface<LinkCase> {};

// Builds the links, runs the program on "out.x" and checks that each link still holds the same
// text. A row then either expects a refusal or expects the new bytes in the file at the end of the
// chain. The expected directory listing grows along the way.
TEST_P(LinkedOutput, StaysALinkWhileTheFileItLeadsToIsReplaced) {
    const LinkCase& row = GetParam();
    row.program->arrange();
    // Made for every row, even those without a chain, so that the expected listing can start from
    // the same three names.
    std::filesystem::create_directories("elsewhere/chain");
    // Rows that lead to "in.x" leave makeTarget false: arrange() has already written that file,
    // and writing it here would destroy the input.
    if (row.makeTarget) {
        WriteFileBytes(row.target, TextBytes("earlier"));
        ASSERT_EQ(chmod(row.target.c_str(), 0640), 0);
    }
    std::vector<std::string> expected = {"elsewhere", "elsewhere/chain", "in.x"};
    for (const auto& link : row.links) {
        // create_symlink takes the text to hold first and the new link second, the reverse of the
        // pair. The target need not exist yet, so "out.x" can be made before the next link of its
        // chain.
        std::filesystem::create_symlink(link.second, link.first);
        expected.push_back(link.first);
    }
    // Kept because some links lead to the input itself, where writing through the link would
    // destroy it.
    const Bytes input = ReadFileBytes("in.x");

    const RunResult run = row.program->run("out.x");
    for (const auto& link : row.links) {
        EXPECT_TRUE(std::filesystem::is_symlink(link.first)) << link.first;
        EXPECT_EQ(std::filesystem::read_symlink(link.first), link.second);
    }
    EXPECT_EQ(ReadFileBytes("in.x"), input);
    if (!row.refusal.empty()) {
        EXPECT_EQ(run.status, 1);
        // Takes the last line with its newline. The search starts before the final newline: in
        // "a\nbc\n" it finds index 1 and yields "bc\n". For a single line rfind gives npos, and
        // npos + 1 wraps to 0, so the whole output is taken.
        EXPECT_EQ(run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1),
                  row.refusal);
        if (row.makeTarget) {
            expected.push_back(row.target);
        }
    } else {
        EXPECT_EQ(run.status, 0) << run.output;
        // A second run on the same input, into a name with no link, gives the bytes that the
        // target must hold. This needs both programs to produce the same output each time.
        ASSERT_EQ(row.program->run("plain.x").status, 0);
        EXPECT_EQ(ReadFileBytes(row.target), ReadFileBytes("plain.x"));
        struct stat status;
        // lstat does not follow links, so a target that had itself been turned into a link would
        // fail the check below, where stat would hide it.
        ASSERT_EQ(lstat(row.target.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // A target that the run created had no earlier mode to keep, so there is nothing to
        // compare.
        if (row.makeTarget) {
            EXPECT_EQ(status.st_mode & 07777, 0640u);
        }
        expected.insert(expected.end(), {row.target, "plain.x"});
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EntriesBelowWorkingDirectory(), expected); // no temporary file anywhere
}

using Links = std::vector<std::pair<std::string, std::string>>;
const Links ToAFileElsewhere = {{"out.x", "elsewhere/real.x"}};
const Links ToAMissingFile = {{"out.x", "elsewhere/new.x"}};
// The second target counts from elsewhere/chain, so "../real.x" means elsewhere/real.x. Resolving
// it from the working directory would lead outside the temporary directory.
const Links LinkChain = {{"out.x", "elsewhere/chain/hop"}, {"elsewhere/chain/hop", "../real.x"}};
const Links ToTheInput = {{"out.x", "in.x"}};
// A chain that comes back to its start ends nowhere.
const Links LinkLoop = {{"out.x", "elsewhere/back"}, {"elsewhere/back", "../out.x"}};

// The loop row leaves its target empty because nothing reads it: the row makes no target and
// expects a refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkedOutput,
    ::testing::Values(
        LinkCase{"Lumpress_to_a_file_elsewhere", &LumpressProgram, ToAFileElsewhere,
                 "elsewhere/real.x", true, ""},
        LinkCase{"Lumpress_to_a_missing_file", &LumpressProgram, ToAMissingFile, "elsewhere/new.x",
                 false, ""},
        LinkCase{"Lumpress_chain", &LumpressProgram, LinkChain, "elsewhere/real.x", true, ""},
        LinkCase{"Lumpress_to_the_input", &LumpressProgram, ToTheInput, "in.x", false,
                 "Input and output are the same file: out.x\n"},
        LinkCase{"Unlumpress_to_a_file_elsewhere", &UnlumpressProgram, ToAFileElsewhere,
                 "elsewhere/real.x", true, ""},
        LinkCase{"Unlumpress_to_a_missing_file", &UnlumpressProgram, ToAMissingFile,
                 "elsewhere/new.x", false, ""},
        LinkCase{"Unlumpress_chain", &UnlumpressProgram, LinkChain, "elsewhere/real.x", true, ""},
        LinkCase{"Unlumpress_to_the_input", &UnlumpressProgram, ToTheInput, "in.x", false,
                 "Archive and output are the same file: out.x\n"},
        LinkCase{"Unlumpress_loop", &UnlumpressProgram, LinkLoop, "", false,
                 "Unable to create out.x\n"}),
    CaseName());

// Two names of one output or input, however spelt, are found to be the same file; two
// files, or names of no file, are not.
struct SameFileCase {
    const char* what;
    std::function<void()> arrange; // beside the file "a"
    std::string first;
    std::string second; // '@' stands for the working directory
    bool same;
};

class NamesOfFiles : public InTemporaryDirectory,
                     public ::testing::WithParamInterface<SameFileCase> {};

// The file "a" is there in every row, while "b" exists only where a row makes it. The names are
// passed in both orders, since the answer must not depend on which comes first.
TEST_P(NamesOfFiles, AreTheSameFileOnlyWhenTheyNameOne) {
    const SameFileCase& row = GetParam();
    WriteFileBytes("a", TextBytes("bytes"));
    row.arrange();
    EXPECT_EQ(NamesSameFile(row.first, WithWorkingDirectory(row.second)), row.same);
    EXPECT_EQ(NamesSameFile(WithWorkingDirectory(row.second), row.first), row.same);
}

// Equal spelling is not enough and neither are equal bytes: "b" against "b" is false while no such
// file exists, and a copy with the same contents is a different file.
INSTANTIATE_TEST_SUITE_P(
    Table, NamesOfFiles,
    ::testing::Values(
        SameFileCase{"same name", [] {}, "a", "a", true},
        SameFileCase{"through dot", [] {}, "a", "./a", true},
        SameFileCase{"absolute", [] {}, "a", "@/a", true},
        SameFileCase{"through dot dot", [] { std::filesystem::create_directory("sub"); }, "a",
                     "sub/../a", true},
        SameFileCase{"symbolic link", [] { std::filesystem::create_symlink("a", "link"); }, "a",
                     "link", true},
        SameFileCase{"chain of links through a folder",
                     [] {
                         std::filesystem::create_directory("sub");
                         // "../a" counts from "sub", so the chain runs from link to sub/up to a,
                         // crossing a folder on the way.
                         std::filesystem::create_symlink("../a", "sub/up");
                         std::filesystem::create_symlink("sub/up", "link");
                     },
                     "link", "@/a", true},
        SameFileCase{"hard link", [] { std::filesystem::create_hard_link("a", "link"); }, "a",
                     "link", true},
        SameFileCase{"copy", [] { WriteFileBytes("b", TextBytes("bytes")); }, "a", "b", false},
        SameFileCase{"missing", [] {}, "a", "b", false},
        SameFileCase{"both missing", [] {}, "b", "b", false},
        SameFileCase{"dangling link", [] { std::filesystem::create_symlink("b", "link"); }, "link",
                     "b", false}),
    CaseName());

// Reads a named pipe to its end on a thread of its own. The reader opens at once, with
// a writer of its own held open, so that neither the program nor the test waits for the
// other; the end comes once the program has closed the pipe (or never opened it) and
// Finish() closes the held writer.
class PipeReader {
  public:
    // The read end must open first: a non-blocking open for writing fails while the pipe has no
    // reader. Members are initialised in the order of their declaration, so reading_ has to stay
    // declared before held_.
    explicit PipeReader(const std::string& name)
        : reading_(open(name.c_str(), O_RDONLY | O_NONBLOCK)),
          held_(open(name.c_str(), O_WRONLY | O_NONBLOCK)) {
        // Clears O_NONBLOCK now that both ends are open. Otherwise read() would return -1 on a
        // pipe that is merely empty, and the loop would take that for the end.
        fcntl(reading_, F_SETFL, 0);
        // Started last, when both descriptors and bytes_ are ready for the thread to use.
        thread_ = std::thread([this] { ReadToEnd(); });
    }
    // Call it exactly once, after the program has ended. The held writer is closed first, because
    // the reader sees no end while a writer remains and join() would wait for ever. After the
    // join, bytes_ belongs to the caller's thread alone, so no lock is needed.
    Bytes Finish() {
        close(held_);
        thread_.join();
        close(reading_);
        return bytes_;
    }

  private:
    void ReadToEnd() {
        uint8_t buffer[4096];
        ssize_t count;
        // read() returns 0 once the last writer has closed and the pipe is empty. An error gives
        // -1 and ends the loop too.
        while ((count = read(reading_, buffer, sizeof buffer)) > 0) {
            bytes_.insert(bytes_.end(), buffer, buffer + count);
        }
    }

    int reading_;
    int held_;
    Bytes bytes_;
    std::thread thread_;
};

struct PipeCase {
    const char* what;
    const Program* program;
    int status;
    std::string lastLine; // of the program's output
};

class PipeOutput : public InTemporaryDirectory, public ::testing::WithParamInterface<PipeCase> {};

// Unlumpress writes in order and so streams its WAD into the pipe; Lumpress writes its
// header last and cannot, which it reports. Either way the pipe stays a pipe.
TEST_P(PipeOutput, IsWrittenInPlaceOrRefusedAndStaysAPipe) {
    const PipeCase& row = GetParam();
    row.program->arrange();
    ASSERT_EQ(mkfifo("out.pipe", 0600), 0);
    // The pipe must exist before it can be opened. From here until Finish() nothing may leave the
    // test early, as destroying a std::thread that has not been joined ends the whole process;
    // this is why the ASSERT lines stand before and after.
    PipeReader reader("out.pipe");
    const RunResult run = row.program->run("out.pipe");
    const Bytes received = reader.Finish();
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1), row.lastLine);
    struct stat status;
    ASSERT_EQ(stat("out.pipe", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"in.x", "out.pipe"}));
    // Only a successful run has a complete output. It is compared with what the same program
    // writes to an ordinary file.
    if (row.status == 0) {
        ASSERT_EQ(row.program->run("out.file").status, 0);
        EXPECT_EQ(received, ReadFileBytes("out.file"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PipeOutput,
                         ::testing::Values(PipeCase{"Lumpress", &LumpressProgram, 1,
                                                    "error writing output file\n"},
                                           PipeCase{"Unlumpress", &UnlumpressProgram, 0,
                                                    "restored 2 lumps into out.pipe\n"}),
                         CaseName());

// ---------------------------------------------------------------------------------------
// A run ended by a signal while it writes leaves the earlier output and no temporary file.

// An archive whose 1,500 lumps of 1 MiB share one stored stream: restoring it writes for
// long enough to be interrupted.
void WriteLongRestore(const std::string& name) {
    WriteArchiveOf({Lump("ZEROS", Bytes(MiB, 0))}, name);
    const Bytes one = ReadFileBytes(name);
    // The header holds the number of lumps at byte 4 and the position of the directory at byte 8.
    const int32_t directory = ReadInt32(one.data() + 8);
    // Everything before the directory is kept, and the directory, here a single entry, is cut off.
    // The loop therefore starts at 0 and appends all 1,500 copies, each pointing to the same
    // stored stream.
    Bytes archive(one.begin(), one.begin() + directory);
    // The restored WAD comes to about 1,573 million bytes, which still fits the signed 32-bit
    // positions of the format. From 2,048 lumps of 1 MiB on it would not.
    constexpr int32_t LumpCount = 1500;
    for (int32_t i = 0; i < LumpCount; ++i) {
        archive.insert(archive.end(), one.begin() + directory, one.end());
    }
    WriteInt(archive, 4, LumpCount);
    WriteFileBytes(name, archive);
}

// A WAD whose 3,000 entries share 256 KiB of data: compressing it takes long enough.
void WriteLongCompression(const std::string& name) {
    // 251 times 1,044 is 262,044 bytes, just under 256 KiB. The 3,000 entries together claim about
    // 750 MiB, while the file itself stays small.
    std::vector<TestLump> lumps = {Lump("DATA", Periodic(251, 1044))};
    Bytes wad = BuildWad(lumps);
    // The entry is taken from the end of the file and its copies are appended there, so the
    // directory has to be the last thing in the WAD. Its position in the header then stays right.
    const Bytes entry(wad.end() - WadEntry::Size, wad.end());
    constexpr int32_t EntryCount = 3000;
    // Starts at 1 because the WAD already holds one entry, and 2,999 more make the count written
    // below.
    for (int32_t i = 1; i < EntryCount; ++i) {
        wad.insert(wad.end(), entry.begin(), entry.end());
    }
    WriteInt(wad, 4, EntryCount);
    WriteFileBytes(name, wad);
}

bool TemporaryFileExists() {
    for (const std::string& name : FilesInCurrentDirectory()) {
        // rfind with position 0 can match only at the very start, which makes it a prefix test:
        // "lumpress1.tmp" counts, "in.x" and "out.x" do not.
        if (name.rfind("lumpress", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            return true;
        }
    }
    return false;
}

// Starts `program`, waits until its temporary file exists, sends `signal` and returns
// the status of the ended process.
int InterruptedWhileWriting(const char* program, const std::vector<std::string>& arguments,
                            int signal) {
    const pid_t child = fork();
    if (child == 0) {
        // execv wants pointers to non-const characters but does not change the strings. They
        // belong to `program` and `arguments`, which outlive the call.
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execv(program, argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process, and the plain exit status then fails the caller's check for a
        // signal.
        _exit(127);
    }
    // Bounds the wait if no temporary file ever appears. The signal is then sent all the same, and
    // the caller's checks judge the outcome.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!TemporaryFileExists() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A child that has already ended stays a zombie until waitpid, so its number cannot have
    // passed to another process. The signal then has no effect and the status shows an ordinary
    // exit.
    kill(child, signal);
    int status = 0;
    // Waiting also ensures that the program has finished its clean-up before the caller looks at
    // the directory.
    waitpid(child, &status, 0);
    return status;
}

struct SignalCase {
    const char* what;
    int signal;
    bool lumpress;
};

class EndedBySignal : public InTemporaryDirectory,
                      public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndedBySignal, LeavesTheEarlierOutputAndNoTemporaryFile) {
    const SignalCase& row = GetParam();
    // The built program is started as a process of its own, since a signal that ends the program
    // must not end the tests.
    const char* program = row.lumpress ? LUMPRESS_PATH : UNLUMPRESS_PATH;
    if (row.lumpress) {
        WriteLongCompression("in.x");
    } else {
        WriteLongRestore("in.x");
    }
    WriteFileBytes("out.x", TextBytes("earlier"));
    const int status = InterruptedWhileWriting(program, {"in.x", "out.x"}, row.signal);
    // The process must die of the signal itself. Cleaning up and then leaving through an ordinary
    // exit code would fail here, because the parent could not tell that the run was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
    EXPECT_EQ(FilesInCurrentDirectory(), (std::vector<std::string>{"in.x", "out.x"}));
    EXPECT_EQ(ReadFileBytes("out.x"), TextBytes("earlier"));
}

INSTANTIATE_TEST_SUITE_P(Table, EndedBySignal,
                         ::testing::Values(SignalCase{"Unlumpress_SIGINT", SIGINT, false},
                                           SignalCase{"Unlumpress_SIGTERM", SIGTERM, false},
                                           SignalCase{"Unlumpress_SIGHUP", SIGHUP, false},
                                           SignalCase{"Unlumpress_SIGPIPE", SIGPIPE, false},
                                           SignalCase{"Lumpress_SIGTERM", SIGTERM, true}),
                         CaseName());

} // namespace
