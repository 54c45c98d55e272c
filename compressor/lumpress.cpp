#include "lumpress.h"

#include "archive.h"
#include "ascii.h"
#include "console.h"
#include "file_system.h"
#include "lump_compressor.h"
#include "wad.h"

#include <algorithm>
#include <cstdio>

namespace {

// A file name, with any appended ".WAD" and a terminating zero, has always had to fit in
// 256 bytes; a longer name is refused rather than cut.
constexpr size_t kNameBufferSize = 256;
constexpr int32_t kArchiveDataStart = ArchiveHeader::kSize;

bool IsFastOption(const std::string& argument) {
    static const char kOption[] = "-fast";
    return argument.size() == sizeof kOption - 1 &&
           std::equal(argument.begin(), argument.end(), kOption,
                      [](char a, char b) { return AsciiLower(a) == b; });
}

// Where the arguments put the input, the output and the option. The option may stand
// first, between the names or last; a second "-fast" is a name.
struct Arguments {
    std::string input;
    std::string output;
    bool fast = false;
    bool countWrong = false; // no argument left for the output name, or one left over
    int threads = 1;
};

Arguments ParseArguments(const std::vector<std::string>& arguments) {
    Arguments parsed;
    size_t next = 0;
    const auto takeOption = [&] {
        if (next < arguments.size() && !parsed.fast && IsFastOption(arguments[next])) {
            parsed.fast = true;
            ++next;
        }
    };
    takeOption();
    parsed.input = arguments[next++];
    takeOption();
    if (next == arguments.size()) {
        parsed.countWrong = true;
        return parsed;
    }
    parsed.output = arguments[next++];
    takeOption();
    parsed.countWrong = next != arguments.size();
    return parsed;
}

// A thread count from 1 to kMostThreads in plain decimal digits, or 0.
int ThreadCount(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int count = std::stoi(text);
    return count <= kMostThreads ? count : 0;
}

// Takes the first "-j N" pair out of the arguments and sets `threads` to N. It is looked
// for only where the arguments are two too many for the forms without it, which would
// print the usage: every form without it reads as it always has.
void TakeThreadOption(std::vector<std::string>& arguments, int& threads) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        const int count = ThreadCount(arguments[i + 1]);
        if (arguments[i] == "-j" && count > 0) {
            threads = count;
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return;
        }
    }
}

std::string WithWadExtension(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".WAD" : name;
}

// `magic` as "%.4s" prints it: up to four bytes, ending early at a zero byte.
std::string MagicText(const WadHeader& header) {
    const auto end = std::find(header.magic.begin(), header.magic.end(), 0);
    return std::string(header.magic.begin(), end);
}

class LumpressRun {
  public:
    explicit LumpressRun(std::ostream& out) : out_(out) {}
    LumpressRun(const LumpressRun&) = delete;
    LumpressRun& operator=(const LumpressRun&) = delete;

    void Run(const Arguments& arguments) {
        fast_ = arguments.fast;
        threads_ = arguments.threads;
        OpenInput(NameFor(arguments.input));
        ReadWadHeader();
        if (arguments.countWrong)
            Fail("incorrect number of arguments\n");
        ReadWadDirectory();
        outputName_ = NameFor(arguments.output);
        RefuseOutputThatIsInput();
        CreateOutput();
        WriteArchive();
        PlaceOutput();
    }

  private:
    [[noreturn]] void Fail(const std::string& message) { ::Fail(out_, message); }
    void FailOn(const std::string& problem) { FailOnProblem(out_, problem); }

    std::string NameFor(const std::string& argument) {
        std::string name = WithWadExtension(argument);
        if (name.size() >= kNameBufferSize)
            Fail("File name too long: " + name + "\n");
        return name;
    }

    void OpenInput(const std::string& name) {
        FailOn(input_.Open(name));
        Print(out_, "opened %s\n", name.c_str());
    }

    void ReadWadHeader() {
        FailOn(input_.ReadHeader());
        Print(out_, "type:%s\n", MagicText(input_.Header()).c_str());
        FailOn(input_.MagicProblem());
        Print(out_, "%d lumps\n", input_.Header().lumpCount);
    }

    void ReadWadDirectory() {
        FailOn(input_.ReadDirectory());
        RefuseArchiveBeyondOffsets();
    }

    // Two entries may share data, which is then stored twice, so the archive can outgrow
    // the WAD; its offsets must still fit in 32 bits.
    void RefuseArchiveBeyondOffsets() {
        int64_t end = kArchiveDataStart + int64_t{ArchiveEntry::kSize} * input_.Header().lumpCount;
        for (const WadEntry& entry : input_.Entries())
            end += std::max(entry.size, 0);
        if (end > INT32_MAX)
            Fail("The archive would be larger than 2 GiB\n");
    }

    void RefuseOutputThatIsInput() {
        if (NamesOpenFile(outputName_, input_.Stream()))
            Fail("Input and output are the same file: " + outputName_ + "\n");
    }

    void CreateOutput() {
        if (!output_.Create(outputName_))
            Fail("Unable to create " + outputName_ + "\n");
        Print(out_, "Output file:%s\n", outputName_.c_str());
    }

    void WriteArchive() {
        if (std::fseek(output_.Stream(), kArchiveDataStart, SEEK_SET) != 0)
            FailWriting(out_);
        int32_t runningOffset = kArchiveDataStart;
        LumpCompressor lumps(input_, fast_, threads_);
        const std::vector<WadEntry>& entries = input_.Entries();
        std::vector<uint8_t> directory(entries.size() * ArchiveEntry::kSize);
        for (size_t i = 0; i < entries.size(); ++i) {
            const ArchiveEntry stored = StoreLump(lumps, i, runningOffset);
            stored.Encode(directory.data() + i * ArchiveEntry::kSize);
            runningOffset += stored.storedSize;
        }
        WriteOrFail(directory.data(), directory.size());
        uint8_t headerBytes[ArchiveHeader::kSize];
        ArchiveHeader{input_.Header().lumpCount, runningOffset}.Encode(headerBytes);
        if (std::fseek(output_.Stream(), 0, SEEK_SET) != 0)
            FailWriting(out_);
        WriteOrFail(headerBytes, sizeof headerBytes);
    }

    // The line of a lump is printed as its data is written, so that it reads the same
    // however many threads compress.
    ArchiveEntry StoreLump(LumpCompressor& lumps, size_t index, int32_t runningOffset) {
        const WadEntry& lump = input_.Entries()[index];
        ArchiveEntry stored{runningOffset, lump.size, 0, lump.name};
        Print(out_, "Lump:%8.8s, size:%8d, ", PrintableName(lump.name).data(), lump.size);
        if (lump.size <= 0) {
            out_ << "\n";
            return stored;
        }
        StoredLump result{};
        if (!lumps.Take(index, result))
            Fail("read failed");
        stored.storedSize = result.length;
        WriteOrFail(result.bytes, static_cast<size_t>(result.length));
        Print(out_, "compressed:%8d(%02d%%)\n", stored.storedSize,
              SavingPercent(stored.storedSize, lump.size));
        return stored;
    }

    // A block of 0 bytes always counts as written.
    void WriteOrFail(const uint8_t* bytes, size_t length) {
        ::WriteOrFail(output_.Stream(), bytes, length, out_);
    }

    // On a failure the output is never placed: the temporary file goes, and an earlier
    // file of the output's name stays as it was.
    void PlaceOutput() {
        if (!output_.Commit())
            FailWriting(out_);
    }

    std::ostream& out_;
    bool fast_ = false;
    WadFile input_;
    std::string outputName_;
    ReplacingFile output_;
    int threads_ = 1;
};

void PrintUsage(std::ostream& out) {
    out << "Gorge WAD file compressor\n"
           "Usage: LUMPRESS <infile> <outfile> [-fast]\n"
           "Note infile and outfile MUST be different\n";
}

} // namespace

int SavingPercent(int32_t storedSize, int32_t size) {
    return 100 - static_cast<int>(int64_t{storedSize} * 100 / size);
}

int RunLumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    std::vector<std::string> rest = arguments;
    int threads = DefaultThreadCount();
    if (rest.size() == 4 || rest.size() == 5)
        TakeThreadOption(rest, threads);
    if (rest.size() != 2 && rest.size() != 3) {
        PrintUsage(out);
        return 1;
    }
    return ExitStatusOf(out, [&] {
        Arguments parsed = ParseArguments(rest);
        parsed.threads = threads;
        LumpressRun run(out);
        run.Run(parsed);
    });
}
