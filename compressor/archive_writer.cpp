#include "archive_writer.h"

#include "archive.h"
#include "console.h"
#include "file_system.h"
#include "lz.h"
#include "wad.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// A file name, with any appended ".WAD" and a terminating zero, has always had to fit in
// 256 bytes; a longer name is refused rather than cut.
constexpr size_t kNameBufferSize = 256;
constexpr int32_t kArchiveDataStart = ArchiveHeader::kSize;

bool IsFastOption(const std::string& argument) {
    static const char kOption[] = "-fast";
    return argument.size() == sizeof kOption - 1 &&
           std::equal(argument.begin(), argument.end(), kOption, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Where the arguments put the input, the output and the option. The option may stand
// first, between the names or last; a second "-fast" is a name.
struct Arguments {
    std::string input;
    std::string output;
    bool fast = false;
    bool countWrong = false; // no argument left for the output name, or one left over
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
    ~LumpressRun() {
        if (input_ != nullptr)
            std::fclose(input_);
    }

    void Run(const Arguments& arguments) {
        fast_ = arguments.fast;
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

    std::string NameFor(const std::string& argument) {
        std::string name = WithWadExtension(argument);
        if (name.size() >= kNameBufferSize)
            Fail("File name too long: " + name + "\n");
        return name;
    }

    void OpenInput(const std::string& name) {
        input_ = std::fopen(name.c_str(), "rb");
        if (input_ == nullptr)
            Fail("Unable to open " + name + "\n");
        Print(out_, "opened %s\n", name.c_str());
        inputSize_ = SizeOfOpenFile(input_);
        inputName_ = name;
    }

    void ReadWadHeader() {
        uint8_t bytes[WadHeader::kSize];
        if (inputSize_ < WadHeader::kSize || !ReadAt(input_, 0, bytes, WadHeader::kSize))
            Fail("Unable to read a WAD header from " + inputName_ + "\n");
        header_ = WadHeader::Decode(bytes);
        Print(out_, "type:%s\n", MagicText(header_).c_str());
        if (!header_.HasWadMagic())
            Fail("Must be IWAD or PWAD\n");
        Print(out_, "%d lumps\n", header_.lumpCount);
    }

    void ReadWadDirectory() {
        const std::string layoutProblem = WadDirectoryProblem(header_, inputSize_);
        if (!layoutProblem.empty())
            Fail(layoutProblem);
        if (!::ReadWadDirectory(input_, header_, entries_))
            Fail("Unable to read the WAD directory\n");
        const std::string lumpProblem = WadLumpProblem(entries_, inputSize_);
        if (!lumpProblem.empty())
            Fail(lumpProblem);
        RefuseArchiveBeyondOffsets();
    }

    // Two entries may share data, which is then stored twice, so the archive can outgrow
    // the WAD; its offsets must still fit in 32 bits.
    void RefuseArchiveBeyondOffsets() {
        int64_t end = kArchiveDataStart + int64_t{ArchiveEntry::kSize} * header_.lumpCount;
        for (const WadEntry& entry : entries_)
            end += std::max(entry.size, 0);
        if (end > INT32_MAX)
            Fail("The archive would be larger than 2 GiB\n");
    }

    void RefuseOutputThatIsInput() {
        FileIdentity inputIdentity;
        FileIdentity outputIdentity;
        if (IdentityOfOpenFile(input_, inputIdentity) &&
            IdentityOfPath(outputName_, outputIdentity) && inputIdentity == outputIdentity)
            Fail("Input and output are the same file: " + outputName_ + "\n");
    }

    void CreateOutput() {
        if (!output_.Create(outputName_))
            Fail("Unable to create " + outputName_ + "\n");
        Print(out_, "Output file:%s\n", outputName_.c_str());
    }

    void WriteArchive() {
        if (std::fseek(output_.Stream(), kArchiveDataStart, SEEK_SET) != 0)
            Fail("error writing output file\n");
        int32_t runningOffset = kArchiveDataStart;
        SetUpWorkBuffers();
        std::vector<uint8_t> directory(entries_.size() * ArchiveEntry::kSize);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const ArchiveEntry stored = StoreLump(entries_[i], runningOffset);
            stored.Encode(directory.data() + i * ArchiveEntry::kSize);
            runningOffset += stored.storedSize;
        }
        WriteOrFail(directory.data(), directory.size());
        uint8_t headerBytes[ArchiveHeader::kSize];
        ArchiveHeader{header_.lumpCount, runningOffset}.Encode(headerBytes);
        if (std::fseek(output_.Stream(), 0, SEEK_SET) != 0)
            Fail("error writing output file\n");
        WriteOrFail(headerBytes, sizeof headerBytes);
    }

    // Both buffers hold largest * 9 / 8 + 1 bytes, enough for any pass over any lump.
    void SetUpWorkBuffers() {
        int32_t largest = 0;
        for (const WadEntry& entry : entries_)
            largest = std::max(largest, entry.size);
        const size_t room = static_cast<size_t>(int64_t{largest} * 9 / 8 + 1);
        first_.assign(room, 0);
        second_.assign(room, 0);
        encoder_.emplace(largest);
    }

    ArchiveEntry StoreLump(const WadEntry& lump, int32_t runningOffset) {
        ArchiveEntry stored{runningOffset, lump.size, 0, lump.name};
        Print(out_, "Lump:%8.8s, size:%8d, ", PrintableName(lump.name).data(), lump.size);
        if (lump.size <= 0) {
            out_ << "\n";
            return stored;
        }
        if (!ReadAt(input_, lump.dataOffset, first_.data(), lump.size))
            Fail("read failed");
        const std::pair<const uint8_t*, int32_t> result = CompressLump(lump.size);
        stored.storedSize = result.second;
        WriteOrFail(result.first, static_cast<size_t>(result.second));
        Print(out_, "compressed:%8d(%02d%%)\n", stored.storedSize,
              SavingPercent(stored.storedSize, lump.size));
        return stored;
    }

    // Passes alternate between the two buffers while each one makes the data strictly
    // smaller (one pass at most in fast mode); a pass that the encoder knows beforehand
    // cannot shrink the data is not run. Returns where the kept result lies.
    std::pair<const uint8_t*, int32_t> CompressLump(int32_t size) {
        uint8_t* current = first_.data();
        uint8_t* other = second_.data();
        int32_t length = size;
        while (!encoder_->PassCannotShrink(current, length)) {
            const int32_t compressed = encoder_->Compress(other, current, length);
            if (compressed >= length)
                break;
            std::swap(current, other);
            length = compressed;
            if (fast_)
                break;
        }
        return {current, length};
    }

    // A block of 0 bytes always counts as written.
    void WriteOrFail(const uint8_t* bytes, size_t length) {
        if (length > 0 && std::fwrite(bytes, 1, length, output_.Stream()) != length)
            Fail("error writing output file\n");
    }

    // On a failure the output is never placed: the temporary file goes, and an earlier
    // file of the output's name stays as it was.
    void PlaceOutput() {
        if (!output_.Commit())
            Fail("error writing output file\n");
    }

    std::ostream& out_;
    bool fast_ = false;
    std::FILE* input_ = nullptr;
    std::string inputName_;
    int64_t inputSize_ = 0;
    WadHeader header_{};
    std::vector<WadEntry> entries_;
    std::string outputName_;
    ReplacingFile output_;
    std::vector<uint8_t> first_;
    std::vector<uint8_t> second_;
    std::optional<LzEncoder> encoder_; // set up with the work buffers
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
    if (arguments.size() != 2 && arguments.size() != 3) {
        PrintUsage(out);
        return 1;
    }
    return ExitStatusOf(out, [&] {
        LumpressRun run(out);
        run.Run(ParseArguments(arguments));
    });
}
