// SPDX-License-Identifier: BSD-2-Clause
// The golden archives of tests/golden/lmpz/ and the worked examples of
// docs/lmpz-format.md, checked both ways: the builders make the golden WADs, Lumpress and
// the library's calls turn them into the golden archives, the archives restore to the
// golden WADs through both, and every
// example of the document is what the codec and Lumpress really write. Implementers of
// other readers and writers test against the same files, so a change to the format shows
// here first.
//
// VARNIX_REMAKE_GOLDEN=1 writes the golden WADs and archives instead of comparing them
// (tests/golden/lmpz/README.md says how).
#include "archive.h"
#include "case_name.h"
#include "failure.h"
#include "lmpz.h"
#include "lump_stages.h"
#include "lz_decoder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// How archives are written, restored and verified: the tests reach the programs only
// through these three, so that another writer or reader can take their place. Each runs
// in the test's own directory.

Bytes CompressWad(const Bytes& wad, bool fast) {
    WriteFileBytes("in.wad", wad);
    std::vector<std::string> arguments = {"in.wad", "out.lmpz"};
    if (fast) {
        arguments.push_back("-fast");
    }
    const RunResult run = RunLumpressCapturing(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFileBytes("out.lmpz");
}

// `type` is "IWAD" or "PWAD": the archive does not record it.
Bytes RestoreWad(const Bytes& archive, const std::string& type) {
    WriteFileBytes("restore.lmpz", archive);
    std::vector<std::string> arguments = {"restore.lmpz", "restored.wad"};
    if (type == "PWAD") {
        arguments.insert(arguments.begin(), "-pwad");
    }
    const RunResult run = RunUnlumpressCapturing(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadFileBytes("restored.wad");
}

::testing::AssertionResult ArchiveHoldsWad(const Bytes& archive, const Bytes& wad) {
    WriteFileBytes("verify.lmpz", archive);
    WriteFileBytes("verify.wad", wad);
    const RunResult run = RunUnlumpressCapturing({"-verify", "verify.lmpz", "verify.wad"});
    if (run.status != 0) {
        return ::testing::AssertionFailure() << run.output;
    }
    return ::testing::AssertionSuccess();
}

// The same three through the library's calls, in memory.

// The lumps of a WAD, their data in the WAD's bytes.
std::vector<lmpz_lump> LumpsOf(const Bytes& wad) {
    const WadHeader header = WadHeader::Decode(wad.data());
    std::vector<lmpz_lump> lumps;
    for (int32_t i = 0; i < header.lumpCount; ++i) {
        const WadEntry entry = WadEntry::Decode(wad.data() + header.directoryOffset +
                                                static_cast<size_t>(WadEntry::Size) * i);
        lmpz_lump lump{};
        std::copy(entry.name.begin(), entry.name.end(), lump.name);
        lump.size = entry.size;
        lump.data = entry.size > 0 ? wad.data() + entry.dataOffset : nullptr;
        lumps.push_back(lump);
    }
    return lumps;
}

int KeepBytes(void* opaque, uint64_t offset, const void* data, size_t size) {
    Bytes& bytes = *static_cast<Bytes*>(opaque);
    bytes.resize(std::max<size_t>(bytes.size(), offset + size));
    std::copy_n(static_cast<const uint8_t*>(data), size, bytes.data() + offset);
    return 0;
}

Bytes CompressWithLibrary(const Bytes& wad, bool fast) {
    const std::vector<lmpz_lump> lumps = LumpsOf(wad);
    Bytes archive;
    const lmpz_io io{&archive, KeepBytes, nullptr, nullptr};
    const size_t size = lmpz_write_archive(lumps.data(), lumps.size(), fast, 2, &io, nullptr);
    EXPECT_EQ(size, archive.size()) << lmpz_error_name(size);
    return archive;
}

// Opens `archive` in memory for `use`, which returns the result of a call; that result
// must be no error.
template <class Use> void WithArchive(const Bytes& archive, Use&& use) {
    lmpz_archive* opened = nullptr;
    const size_t count = lmpz_archive_open_memory(&opened, archive.data(), archive.size());
    ASSERT_FALSE(lmpz_is_error(count)) << lmpz_error_name(count);
    const size_t result = use(opened);
    EXPECT_FALSE(lmpz_is_error(result)) << lmpz_error_name(result);
    lmpz_archive_close(opened);
}

Bytes RestoreWithLibrary(const Bytes& archive, const std::string& type) {
    Bytes wad;
    const lmpz_io io{&wad, KeepBytes, nullptr, nullptr};
    WithArchive(archive, [&](const lmpz_archive* opened) {
        return lmpz_restore_wad(opened, type.c_str(), 2, &io, nullptr);
    });
    return wad;
}

void ExpectLibraryVerifies(const Bytes& archive, const Bytes& wad) {
    const std::vector<lmpz_lump> lumps = LumpsOf(wad);
    WithArchive(archive, [&](const lmpz_archive* opened) {
        return lmpz_verify_wad(opened, lumps.data(), lumps.size(), 2, nullptr, nullptr, nullptr);
    });
}

// The stored bytes of the first lump of an archive.
Bytes FirstStoredBytes(const Bytes& archive) {
    const int32_t directory = ReadInt32(archive.data() + 8);
    const ArchiveEntry entry = ArchiveEntry::Decode(archive.data() + directory);
    return Bytes(archive.begin() + entry.dataOffset,
                 archive.begin() + entry.dataOffset + entry.storedSize);
}

// ---------------------------------------------------------------------------------------
// The golden WADs.

// Every kind of stored lump and of directory entry: lumps without data at the start, in
// the middle (a negative size) and at the end; a lump of one byte and one that a pass
// does not shorten, both stored unchanged; one pass; two and three passes that only the
// normal mode takes; a name of 8 characters and one with bytes after its zero.
Bytes MixedWad() {
    return BuildWad({TestLump{"MAP01", {}, 0}, Lump("ONE", {0x61}),
                     Lump(std::string("RAW\0JUNK", 8), TextBytes("abcabcx")),
                     Lump("HELLO", HelloBlock()), TestLump{"NEGATIVE", {}, -5},
                     Lump("ZEROS", ZerosBlock()), Lump("PERIOD8", Periodic(8, 54)),
                     TestLump{"F_END", {}, 0}});
}

// Two 16-byte marks that occur nowhere else, the first repeated 2047 bytes after it and
// the second 2048 bytes after it: the first repeat is a match at the farthest distance
// there is, the second lies out of reach and stays literals. The filler between them
// lets a pass shorten the lump, so that its first pass is stored in fast mode.
Bytes WindowLump() {
    const Bytes first = Periodic(16, 1, 0x80);
    const Bytes second = Periodic(16, 1, 0x90);
    const Bytes filler = Periodic(5, 403, 'a');
    Bytes lump = first;
    lump.insert(lump.end(), second.begin(), second.end());
    lump.insert(lump.end(), filler.begin(), filler.end());
    lump.insert(lump.end(), first.begin(), first.end());
    lump.push_back('x');
    lump.insert(lump.end(), second.begin(), second.end());
    lump.push_back('y');
    return lump;
}

Bytes WindowWad() {
    return BuildWad({Lump("WINDOW", WindowLump())}, "PWAD");
}

// AGAIN, the last entry, points at HELLO's bytes: two entries share data, and a later
// entry's data lies before an earlier one's place.
Bytes SharedWad() {
    Bytes wad = BuildWad({Lump("HELLO", HelloBlock()), TestLump{"EMPTY", {}, 0}}, "PWAD");
    Bytes again(WadEntry::Size);
    WadEntry{WadHeader::Size, static_cast<int32_t>(HelloBlock().size()), NameBytes("AGAIN")}.Encode(
        again.data());
    wad.insert(wad.end(), again.begin(), again.end());
    WriteInt(wad, 4, 3);
    return wad;
}

// What restoring the shared WAD's archive gives: the shared data twice, in order.
Bytes SharedRestoredWad() {
    return BuildWad(
        {Lump("HELLO", HelloBlock()), TestLump{"EMPTY", {}, 0}, Lump("AGAIN", HelloBlock())},
        "PWAD");
}

struct GoldenWad {
    const char* what;
    const char* file;
    Bytes (*build)();
};

const GoldenWad GoldenWadFiles[] = {{"mixed", "mixed.wad", MixedWad},
                                    {"window", "window.wad", WindowWad},
                                    {"shared", "shared.wad", SharedWad},
                                    {"shared_restored", "shared-restored.wad", SharedRestoredWad}};

struct GoldenArchive {
    const char* what;
    const char* wad;      // compressed into the archive
    const char* archive;  // the archive
    bool fast;            // written with -fast
    const char* restored; // the WAD that restoring gives
};

// gtest names a failing row by these.
void PrintTo(const GoldenWad& row, std::ostream* out) {
    *out << row.file;
}
void PrintTo(const GoldenArchive& row, std::ostream* out) {
    *out << row.archive;
}

const GoldenArchive GoldenArchiveFiles[] = {
    {"mixed", "mixed.wad", "mixed.lmpz", false, "mixed.wad"},
    {"mixed_fast", "mixed.wad", "mixed-fast.lmpz", true, "mixed.wad"},
    {"window", "window.wad", "window.lmpz", false, "window.wad"},
    {"window_fast", "window.wad", "window-fast.lmpz", true, "window.wad"},
    {"shared", "shared.wad", "shared.lmpz", false, "shared-restored.wad"},
    {"shared_fast", "shared.wad", "shared-fast.lmpz", true, "shared-restored.wad"}};

bool RemakingGoldenFiles() {
    const char* remake = std::getenv("VARNIX_REMAKE_GOLDEN");
    return remake != nullptr && std::string(remake) == "1";
}

std::string GoldenPath(const std::string& file) {
    return std::string(LMPZ_GOLDEN_DIR) + "/" + file;
}

Bytes ReadGolden(const std::string& file) {
    EXPECT_TRUE(FileExists(GoldenPath(file))) << "missing " << GoldenPath(file);
    return ReadFileBytes(GoldenPath(file));
}

// The golden WAD as its builder makes it while remaking, else as the file holds it.
Bytes GoldenWadBytes(const std::string& file) {
    if (!RemakingGoldenFiles()) {
        return ReadGolden(file);
    }
    const auto row = std::find_if(std::begin(GoldenWadFiles), std::end(GoldenWadFiles),
                                  [&](const GoldenWad& wad) { return file == wad.file; });
    return row->build();
}

// Where two byte strings part, for a message shorter than both.
std::string Difference(const Bytes& expected, const Bytes& actual) {
    const auto parting =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    std::ostringstream text;
    text << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at offset " << (parting.first - expected.begin());
    return text.str();
}

void ExpectSameBytes(const Bytes& expected, const Bytes& actual, const std::string& what) {
    EXPECT_TRUE(expected == actual) << what << ": " << Difference(expected, actual);
}

// Compares `made` with the golden file, or writes it there while remaking.
void ExpectGoldenFile(const std::string& file, const Bytes& made) {
    if (RemakingGoldenFiles()) {
        WriteFileBytes(GoldenPath(file), made);
        return;
    }
    ExpectSameBytes(ReadGolden(file), made, file);
}

class GoldenWads : public ::testing::TestWithParam<GoldenWad> {};

TEST_P(GoldenWads, AreWhatTheBuildersMake) {
    ExpectGoldenFile(GetParam().file, GetParam().build());
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenWads, ::testing::ValuesIn(GoldenWadFiles), CaseName());

class GoldenArchives : public InTemporaryDirectory,
                       public ::testing::WithParamInterface<GoldenArchive> {};

TEST_P(GoldenArchives, AreWhatLumpressWrites) {
    const GoldenArchive& row = GetParam();
    ExpectGoldenFile(row.archive, CompressWad(GoldenWadBytes(row.wad), row.fast));
    if (!RemakingGoldenFiles()) {
        ExpectSameBytes(ReadGolden(row.archive),
                        CompressWithLibrary(GoldenWadBytes(row.wad), row.fast),
                        row.archive + std::string(" through the library"));
    }
}

TEST_P(GoldenArchives, RestoreToTheGoldenWadAndHoldTheOriginal) {
    if (RemakingGoldenFiles()) {
        GTEST_SKIP() << "remaking the golden files";
    }
    const GoldenArchive& row = GetParam();
    const Bytes archive = ReadGolden(row.archive);
    const Bytes restored = ReadGolden(row.restored);
    const std::string type(restored.begin(), restored.begin() + 4);
    ExpectSameBytes(restored, RestoreWad(archive, type), row.archive + std::string(" restored"));
    EXPECT_TRUE(ArchiveHoldsWad(archive, ReadGolden(row.wad)));
    ExpectSameBytes(restored, RestoreWithLibrary(archive, type),
                    row.archive + std::string(" restored through the library"));
    ExpectLibraryVerifies(archive, ReadGolden(row.wad));
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenArchives, ::testing::ValuesIn(GoldenArchiveFiles),
                         CaseName());

// ---------------------------------------------------------------------------------------
// The worked examples of the format document: the lines of its ```lmpz-examples blocks.
// An example is KIND LEFT => RIGHT, and a line that begins with a space continues the one
// before; "#" begins a comment outside quotes. Bytes are written as hexadecimal bytes
// (61, or FF03 for two), ranges (00..1F), quoted ASCII text ("abc"), each optionally repeated
// (00*300).

struct Example {
    int line;
    std::string kind;
    std::string left;
    std::string right;
};

std::string WithoutComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits "KIND LEFT => RIGHT" into an example.
Example ExampleOf(int line, const std::string& text) {
    Example example{line, "", "", ""};
    const size_t kindEnd = text.find(' ');
    const size_t arrow = text.find("=>");
    EXPECT_TRUE(kindEnd != std::string::npos && arrow != std::string::npos && kindEnd < arrow)
        << "document line " << line << ": no KIND LEFT => RIGHT in: " << text;
    if (kindEnd == std::string::npos || arrow == std::string::npos || kindEnd > arrow) {
        return example;
    }
    example.kind = text.substr(0, kindEnd);
    example.left = Trimmed(text.substr(kindEnd, arrow - kindEnd));
    example.right = Trimmed(text.substr(arrow + 2));
    return example;
}

std::vector<Example> DocumentExamples() {
    std::ifstream document(LMPZ_FORMAT_DOC);
    EXPECT_TRUE(document) << "cannot read " << LMPZ_FORMAT_DOC;
    std::vector<Example> examples;
    std::string pending;
    int pendingLine = 0;
    const auto finishPending = [&] {
        if (!Trimmed(pending).empty()) {
            examples.push_back(ExampleOf(pendingLine, Trimmed(pending)));
        }
        pending.clear();
    };
    bool inBlock = false;
    int number = 0;
    for (std::string line; std::getline(document, line);) {
        ++number;
        if (!inBlock) {
            inBlock = line == "```lmpz-examples";
            continue;
        }
        if (line == "```") {
            finishPending();
            inBlock = false;
            continue;
        }
        const std::string text = WithoutComment(line);
        if (!text.empty() && text[0] != ' ' && text[0] != '\t') {
            finishPending();
            pendingLine = number;
        }
        pending += " " + text;
    }
    return examples;
}

// How many times a byte token repeats: the N of a "*N" at its end (taken off), or 1.
int TakeRepeat(std::string& token) {
    const size_t star = token.rfind('*');
    if (star == std::string::npos || star + 1 == token.size() ||
        token.find_first_not_of("0123456789", star + 1) != std::string::npos) {
        return 1;
    }
    const int count = std::stoi(token.substr(star + 1));
    token.erase(star);
    return count;
}

// Two hexadecimal digits for every byte, in file order.
bool IsHexBytes(const std::string& text) {
    return !text.empty() && text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

Bytes TokenBytes(std::string token) {
    const int count = TakeRepeat(token);
    Bytes once;
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        once = TextBytes(token.substr(1, token.size() - 2));
    } else if (token.size() == 6 && token.substr(2, 2) == ".." && IsHexBytes(token.substr(0, 2)) &&
               IsHexBytes(token.substr(4))) {
        const int last = std::stoi(token.substr(4), nullptr, 16);
        for (int value = std::stoi(token.substr(0, 2), nullptr, 16); value <= last; ++value) {
            once.push_back(static_cast<uint8_t>(value));
        }
    } else if (IsHexBytes(token)) {
        for (size_t at = 0; at < token.size(); at += 2) {
            once.push_back(static_cast<uint8_t>(std::stoi(token.substr(at, 2), nullptr, 16)));
        }
    } else {
        ADD_FAILURE() << "not a byte token: " << token;
    }
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), once.begin(), once.end());
    }
    return bytes;
}

// The end of the token that begins at `at`: a quoted text runs to its closing quote and
// may hold spaces.
size_t TokenEnd(const std::string& text, size_t at) {
    size_t from = at;
    if (text[at] == '"') {
        from = text.find('"', at + 1);
        EXPECT_NE(from, std::string::npos) << "no closing quote in: " << text;
        if (from == std::string::npos) {
            return text.size();
        }
    }
    return std::min(text.find(' ', from), text.size());
}

Bytes ParseBytes(const std::string& text) {
    Bytes bytes;
    for (size_t at = text.find_first_not_of(' '); at != std::string::npos;
         at = text.find_first_not_of(' ', at)) {
        const size_t end = TokenEnd(text, at);
        const Bytes more = TokenBytes(text.substr(at, end - at));
        bytes.insert(bytes.end(), more.begin(), more.end());
        at = end;
    }
    return bytes;
}

// The decoder given room enough for any of the examples.
LzDecodeResult Decode(const Bytes& stream, Bytes& produced) {
    constexpr int32_t Room = 1 << 16;
    produced.assign(Room, 0);
    const LzDecodeResult result =
        LzDecompress(produced.data(), Room, stream.data(), static_cast<int32_t>(stream.size()));
    produced.resize(static_cast<size_t>(result.produced));
    return result;
}

void CheckPass(const Example& example) {
    const Bytes block = ParseBytes(example.left);
    const Bytes stream = ParseBytes(example.right);
    ExpectSameBytes(stream, OnePass(block), "the pass");
    Bytes produced;
    EXPECT_EQ(Decode(stream, produced).damage, LzDamage::None);
    ExpectSameBytes(block, produced, "the stream decoded");
}

void CheckDecode(const Example& example) {
    Bytes produced;
    EXPECT_EQ(Decode(ParseBytes(example.left), produced).damage, LzDamage::None);
    ExpectSameBytes(ParseBytes(example.right), produced, "the stream decoded");
}

void CheckDamaged(const Example& example) {
    Bytes produced;
    const lmpz_error_code error = ErrorOfDamage(Decode(ParseBytes(example.left), produced).damage);
    EXPECT_EQ(lmpz_error_name(ErrorResult(error)), "damaged stream: " + example.right);
}

void CheckStored(const Example& example, bool fast) {
    const Bytes archive = CompressWad(BuildWad({Lump("LUMP", ParseBytes(example.left))}), fast);
    ExpectSameBytes(ParseBytes(example.right), FirstStoredBytes(archive), "the stored bytes");
}

void CheckFile(const Example& example) {
    ExpectSameBytes(ReadGolden(example.left), ParseBytes(example.right), example.left);
}

void CheckArchive(const Example& example) {
    ExpectSameBytes(ParseBytes(example.right), CompressWad(ParseBytes(example.left), false),
                    "the archive");
}

void CheckRestore(const Example& example) {
    ExpectSameBytes(ParseBytes(example.right), RestoreWad(ParseBytes(example.left), "IWAD"),
                    "the WAD restored");
}

// The name of the error with which the library refuses to open `archive` or to restore
// its WAD, or "" when it does neither.
std::string RestoreError(const Bytes& archive) {
    lmpz_archive* opened = nullptr;
    size_t result = lmpz_archive_open_memory(&opened, archive.data(), archive.size());
    if (!lmpz_is_error(result)) {
        Bytes wad;
        const lmpz_io io{&wad, KeepBytes, nullptr, nullptr};
        result = lmpz_restore_wad(opened, "IWAD", 2, &io, nullptr);
        lmpz_archive_close(opened);
    }
    return lmpz_is_error(result) ? lmpz_error_name(result) : "";
}

// Unlumpress refuses the archive as the library does, and leaves no output behind.
void CheckRefused(const Example& example) {
    const Bytes archive = ParseBytes(example.left);
    EXPECT_EQ(RestoreError(archive), example.right);
    WriteFileBytes("refused.lmpz", archive);
    const RunResult run = RunUnlumpressCapturing({"refused.lmpz", "refused.wad"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(FileExists("refused.wad"));
}

void CheckStoredNormal(const Example& example) {
    CheckStored(example, false);
}

void CheckStoredFast(const Example& example) {
    CheckStored(example, true);
}

// The kinds of example, as section 1 of the document lists them.
struct ExampleKind {
    const char* name;
    void (*check)(const Example&);
};

const ExampleKind ExampleKinds[] = {
    {"pass", CheckPass},           {"decode", CheckDecode},          {"damaged", CheckDamaged},
    {"stored", CheckStoredNormal}, {"stored-fast", CheckStoredFast}, {"file", CheckFile},
    {"archive", CheckArchive},     {"restore", CheckRestore},        {"refused", CheckRefused}};

void CheckExample(const Example& example) {
    SCOPED_TRACE("docs/lmpz-format.md line " + std::to_string(example.line) + ": " + example.kind +
                 " " + example.left.substr(0, 40));
    const auto kind =
        std::find_if(std::begin(ExampleKinds), std::end(ExampleKinds),
                     [&](const ExampleKind& row) { return example.kind == row.name; });
    if (kind == std::end(ExampleKinds)) {
        ADD_FAILURE() << "unknown kind of example: " << example.kind;
        return;
    }
    kind->check(example);
}

// The examples run the programs, each case in a directory of its own.
class FormatDocumentExamples : public InTemporaryDirectory {};

TEST_F(FormatDocumentExamples, AreWhatTheProgramsWrite) {
    if (RemakingGoldenFiles()) {
        GTEST_SKIP() << "remaking the golden files";
    }
    const std::vector<Example> examples = DocumentExamples();
    EXPECT_FALSE(examples.empty()) << "no ```lmpz-examples block in " << LMPZ_FORMAT_DOC;
    for (const Example& example : examples) {
        CheckExample(example);
    }
}

// The reading of the examples itself: a slip there would pass examples unchecked.
TEST_F(FormatDocumentExamples, ReadEveryFormOfBytes) {
    EXPECT_EQ(ParseBytes("61 \"b c\" 00*3 0E..10 \"ab\"*2 FF03*2"),
              Bytes({0x61, 'b', ' ', 'c', 0, 0, 0, 0x0E, 0x0F, 0x10, 'a', 'b', 'a', 'b', 0xFF, 3,
                     0xFF, 3}));
    EXPECT_EQ(ParseBytes("\"a*2\"*2"), TextBytes("a*2a*2"));
    EXPECT_EQ(ParseBytes(""), Bytes());
    EXPECT_EQ(WithoutComment("61 \"#\" # note"), "61 \"#\" ");
}

} // namespace
