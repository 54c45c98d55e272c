// SPDX-License-Identifier: BSD-2-Clause
#include "lumpress.h"

#include "ascii.h"
#include "console.h"
#include "file_names.h"
#include "file_system.h"
#include "lmpz.h"
#include "wad.h"
#include "wad_lumps.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A file name, with any appended ".WAD" and a terminating zero, has always had to fit in
// 256 characters of the system's own calls (bytes, or on Windows UTF-16 code units, so
// that a name in any script fits as it did in the ANSI code page); a longer name is
// refused rather than cut.
constexpr size_t NameBufferSize = 256;

bool IsFastOption(const std::string& argument) {
    static const char FastOption[] = "-fast";
    return argument.size() == sizeof FastOption - 1 &&
           std::equal(argument.begin(), argument.end(), FastOption,
                      [](char a, char b) { return AsciiLower(a) == b; });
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

// What the arguments ask for and, for a run, where they put the input, the output and
// the options.
struct Arguments {
    enum class Request { Usage, Help, Version, Compress };
    Request request = Request::Compress;
    std::string input;
    std::string output;
    bool fast = false;
    bool countWrong = false; // no argument left for the output name, or one left over
    int threads = 0;         // one per core
};

// "--help", "-h" and "--version" are taken alone only: among other arguments they are
// names, as they always were.
Arguments::Request LoneRequest(const std::string& word) {
    if (word == "--help" || word == "-h") {
        return Arguments::Request::Help;
    }
    return word == "--version" ? Arguments::Request::Version : Arguments::Request::Usage;
}

// The names and options of a run. "-fast" may stand first, between the names or last; a
// second "-fast" is a name. The first "-j N" pair is an option only where the arguments
// are two too many for the forms without it, which would print the usage: every form
// without it reads as it always has. A "-j" without a count from 1 to LMPZ_THREADS_MAX
// after it is a name.
Arguments ParseRun(const std::vector<std::string>& words) {
    Arguments parsed;
    const bool threadsAllowed = words.size() == 4 || words.size() == 5;
    std::vector<std::string> names;
    for (size_t i = 0; i < words.size(); ++i) {
        const bool threadPair = threadsAllowed && parsed.threads == 0 && words[i] == "-j" &&
                                i + 1 < words.size() && ThreadCount(words[i + 1]) > 0;
        if (threadPair) {
            parsed.threads = ThreadCount(words[++i]);
        } else if (!parsed.fast && IsFastOption(words[i])) {
            parsed.fast = true;
        } else {
            names.push_back(words[i]);
        }
    }
    const size_t rest = words.size() - (parsed.threads > 0 ? 2 : 0);
    if (rest < 2 || rest > 3) {
        parsed.request = Arguments::Request::Usage;
        return parsed;
    }
    parsed.input = names[0];
    parsed.countWrong = names.size() != 2;
    if (names.size() > 1) {
        parsed.output = names[1];
    }
    return parsed;
}

Arguments ParseArguments(const std::vector<std::string>& words) {
    if (words.size() == 1) {
        Arguments parsed;
        parsed.request = LoneRequest(words[0]);
        return parsed;
    }
    return ParseRun(words);
}

std::string WithWadExtension(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".WAD" : name;
}

// `magic` as "%.4s" prints it: up to four bytes, ending early at a zero byte.
std::string MagicText(const WadHeader& header) {
    const auto end = std::find(header.magic.begin(), header.magic.end(), 0);
    return std::string(header.magic.begin(), end);
}

class LumpressRun : private ArchiveOutput {
  public:
    explicit LumpressRun(std::ostream& out) : out_(out) {}
    LumpressRun(const LumpressRun&) = delete;
    LumpressRun& operator=(const LumpressRun&) = delete;

    void Run(const Arguments& arguments) {
        fast_ = arguments.fast;
        threads_ = arguments.threads;
        OpenInput(NameFor(arguments.input));
        ReadWadHeader();
        if (arguments.countWrong) {
            Fail("incorrect number of arguments\n");
        }
        ReadWadDirectory();
        outputName_ = NameFor(arguments.output);
        RefuseOutputThatIsInput();
        CreateOutput();
        CompressLumps();
        PlaceOutput();
    }

  private:
    [[noreturn]] void Fail(const std::string& message) { ::Fail(out_, message); }
    void FailOn(const std::string& message) { FailOnMessage(out_, message); }

    std::string NameFor(const std::string& argument) {
        std::string name = WithWadExtension(argument);
        if (SystemNameLength(name) >= NameBufferSize) {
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
        FailOn(input_.MagicMessage());
        Print(out_, "%d lumps\n", input_.Header().lumpCount);
    }

    void ReadWadDirectory() {
        FailOn(input_.ReadDirectory());
        lumps_ = std::make_unique<WadLumps>(input_);
        // Two entries may share data, which is then stored twice, so the archive can
        // outgrow the WAD; its offsets must still fit in 32 bits.
        if (lmpz_is_error(lumps_->ArchiveBound())) {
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
    // so that the lines read the same however many threads compress. The header comes
    // last, at the start: an output that cannot seek (a pipe) fails before any lump.
    void CompressLumps() {
        if (std::fseek(output_.Stream(), 0, SEEK_SET) != 0) {
            FailWriting(out_);
        }
        written_ = 0;
        size_t failed = 0;
        const size_t result = lumps_->Compress(fast_, threads_, *this, &failed);
        if (lmpz_is_error(result)) {
            FailAt(result, failed);
        }
    }

    bool WriteAt(uint64_t offset, const void* data, size_t size) override {
        std::FILE* file = output_.Stream();
        if (offset != written_ && std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
            return false;
        }
        written_ = offset + size;
        return std::fwrite(data, 1, size, file) == size;
    }

    void LumpWritten(size_t index, size_t storedSize) override {
        const WadEntry& lump = input_.Entries()[index];
        PrintLumpStart(index);
        if (lump.size <= 0) {
            out_ << "\n";
            return;
        }
        const auto stored = static_cast<int32_t>(storedSize);
        Print(out_, "compressed:%8d(%02d%%)\n", stored, SavingPercent(stored, lump.size));
    }

    void PrintLumpStart(size_t index) {
        const WadEntry& lump = input_.Entries()[index];
        Print(out_, "Lump:%8.8s, size:%8d, ", PrintableName(lump.name).data(), lump.size);
    }

    // A lump that cannot be read or written ends its own line, after the lines of the
    // lumps before it.
    [[noreturn]] void FailAt(size_t result, size_t lump) {
        if (lump < lumps_->Count()) {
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
    std::unique_ptr<WadLumps> lumps_; // once the directory is read
    std::string outputName_;
    ReplacingFile output_;
    uint64_t written_ = 0; // where the output stream stands
};

void PrintUsage(std::ostream& out) {
    out << "Gorge WAD file compressor\n"
           "Usage: LUMPRESS <infile> <outfile> [-fast]\n"
           "Note infile and outfile MUST be different\n";
}

void PrintHelp(std::ostream& out) {
    PrintUsage(out);
    out << "\n"
           "Compresses every lump of the WAD file <infile> into the LMPZ archive <outfile>.\n"
           "A file name without a dot gets \".WAD\".\n"
           "\n"
           "Options:\n"
           "  -fast       one pass per lump: quicker, and the archive a little larger\n"
           "  -j N        compress on N threads, 1 to 16 (default: one per processor core)\n"
           "  -h, --help  print this help and exit\n"
           "  --version   print the version and exit\n";
}

} // namespace

int SavingPercent(int32_t storedSize, int32_t size) {
    return 100 - static_cast<int>(int64_t{storedSize} * 100 / size);
}

int RunLumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    const Arguments parsed = ParseArguments(arguments);
    switch (parsed.request) {
    case Arguments::Request::Usage:
        PrintUsage(out);
        return 1;
    case Arguments::Request::Help:
        PrintHelp(out);
        return 0;
    case Arguments::Request::Version:
        out << "lumpress " LMPZ_VERSION_STRING "\n";
        return 0;
    case Arguments::Request::Compress:
        break;
    }
    return ExitStatusOf(out, [&] {
        LumpressRun run(out);
        run.Run(parsed);
    });
}
