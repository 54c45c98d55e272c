// SPDX-License-Identifier: BSD-2-Clause
#include "lumpress.h"

#include "ascii.h"
#include "console.h"
#include "file_names.h"
#include "file_system.h"
#include "lmpz.h"
#include "wad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A file name, with any appended ".WAD" and a terminating zero, has always had to fit in
// 256 characters of the system's own calls (bytes, or on Windows UTF-16 code units, so
// that a name in any script fits as it did in the ANSI code page); a longer name is
// refused rather than cut.
constexpr size_t kNameBufferSize = 256;
// The stored data of an archive begins after its 12-byte header, which is written last.
constexpr int64_t kArchiveDataStart = 12;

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
    int threads = 0;         // one per core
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

// A thread count from 1 to LMPZ_THREADS_MAX in plain decimal digits, or 0.
int ThreadCount(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    const int count = std::stoi(text);
    return count <= LMPZ_THREADS_MAX ? count : 0;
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
        if (SystemNameLength(name) >= kNameBufferSize) {
            Fail("File name too long: " + name + "\n");
        }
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
        for (const WadEntry& entry : input_.Entries()) {
            lmpz_lump lump{};
            std::memcpy(lump.name, entry.name.data(), sizeof lump.name);
            lump.size = entry.size;
            lumps_.push_back(lump);
        }
        // Two entries may share data, which is then stored twice, so the archive can
        // outgrow the WAD; its offsets must still fit in 32 bits.
        if (lmpz_is_error(lmpz_archive_bound(lumps_.data(), lumps_.size()))) {
            Fail("The archive would be larger than 2 GiB\n");
        }
    }

    void RefuseOutputThatIsInput() {
        if (NamesOpenFile(outputName_, input_.Stream())) {
            Fail("Input and output are the same file: " + outputName_ + "\n");
        }
    }

    void CreateOutput() {
        if (!output_.Create(outputName_)) {
            Fail("Unable to create " + outputName_ + "\n");
        }
        Print(out_, "Output file:%s\n", outputName_.c_str());
    }

    // The library reads the lumps (on its threads), compresses them and hands the
    // archive over piece by piece; a lump's line is printed once its data is written,
    // so that the lines read the same however many threads compress.
    void WriteArchive() {
        if (std::fseek(output_.Stream(), kArchiveDataStart, SEEK_SET) != 0) {
            FailWriting(out_);
        }
        written_ = kArchiveDataStart;
        const lmpz_io io{this, WriteAt, ReadLump, PrintLump};
        size_t failed = 0;
        const size_t result =
            lmpz_write_archive(lumps_.data(), lumps_.size(), fast_, threads_, &io, &failed);
        if (lmpz_is_error(result)) {
            FailAt(result, failed);
        }
    }

    static int WriteAt(void* opaque, uint64_t offset, const void* data, size_t size) {
        auto& run = *static_cast<LumpressRun*>(opaque);
        std::FILE* file = run.output_.Stream();
        if (offset != run.written_ && std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
            return 1;
        }
        run.written_ = offset + size;
        return std::fwrite(data, 1, size, file) == size ? 0 : 1;
    }

    static int ReadLump(void* opaque, size_t index, void* bytes, size_t) {
        const auto& run = *static_cast<const LumpressRun*>(opaque);
        return run.input_.ReadLump(run.input_.Entries()[index], static_cast<uint8_t*>(bytes)) ? 0
                                                                                              : 1;
    }

    static void PrintLump(void* opaque, size_t index, size_t storedSize) {
        auto& run = *static_cast<LumpressRun*>(opaque);
        const WadEntry& lump = run.input_.Entries()[index];
        run.PrintLumpStart(index);
        if (lump.size <= 0) {
            run.out_ << "\n";
            return;
        }
        const auto stored = static_cast<int32_t>(storedSize);
        Print(run.out_, "compressed:%8d(%02d%%)\n", stored, SavingPercent(stored, lump.size));
    }

    void PrintLumpStart(size_t index) {
        const WadEntry& lump = input_.Entries()[index];
        Print(out_, "Lump:%8.8s, size:%8d, ", PrintableName(lump.name).data(), lump.size);
    }

    // A lump that cannot be read or written ends its own line, after the lines of the
    // lumps before it.
    [[noreturn]] void FailAt(size_t result, size_t lump) {
        if (lump < lumps_.size()) {
            PrintLumpStart(lump);
        }
        switch (lmpz_get_error_code(result)) {
        case LMPZ_ERROR_LUMP_SOURCE:
            Fail("read failed");
        case LMPZ_ERROR_WRITE:
            FailWriting(out_);
        case LMPZ_ERROR_MEMORY:
            Fail("Out of memory\n");
        default:
            Fail(std::string(lmpz_error_name(result)) + "\n");
        }
    }

    // On a failure the output is never placed: the temporary file goes, and an earlier
    // file of the output's name stays as it was.
    void PlaceOutput() {
        if (!output_.Commit()) {
            FailWriting(out_);
        }
    }

    std::ostream& out_;
    bool fast_ = false;
    int threads_ = 0;
    WadFile input_;
    std::vector<lmpz_lump> lumps_;
    std::string outputName_;
    ReplacingFile output_;
    uint64_t written_ = 0; // where the output stream stands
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
    int threads = 0;
    if (rest.size() == 4 || rest.size() == 5) {
        TakeThreadOption(rest, threads);
    }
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
