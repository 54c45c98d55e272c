#include "unlumpress.h"

#include "console.h"
#include "file_system.h"
#include "lz.h"
#include "wad.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

std::string LumpLabel(size_t index, const LumpName& name) {
    return "Lump " + std::to_string(index) + " (" + PrintableName(name).data() + ")";
}

// The first room given to a stage's output; it doubles while the stream yields more.
constexpr int64_t kFirstStageRoom = 64 * 1024;
// A lump that Lumpress stored takes a handful of passes. Stages that grow by a little
// many times over are refused once the bytes decoded for the lump pass this many times
// the latest stage's length, plus an allowance for small lumps, so that the work stays
// bounded by what the stream really produces.
constexpr int64_t kDecodedPerStageByte = 8;
constexpr int64_t kDecodedAllowance = 256 * 1024;

// Decodes one stage into `next`, holding no more memory than the stream really yields:
// the room starts small and, each time the stream turns out to yield more, is freed and
// doubled (up to `limit`) and the stage decoded again. The result is the one a room of
// `limit` bytes gives; the repeated decoding costs at most as much again.
LzDecodeResult DecodeStage(const std::vector<uint8_t>& stage, int32_t limit,
                           std::vector<uint8_t>& next) {
    const auto length = static_cast<int32_t>(stage.size());
    int64_t room =
        std::min<int64_t>(limit, std::max<int64_t>(2 * int64_t{length}, kFirstStageRoom));
    for (;;) {
        next = std::vector<uint8_t>(); // the smaller room goes before the larger comes
        next.resize(static_cast<size_t>(room));
        const LzDecodeResult decoded =
            LzDecompress(next.data(), static_cast<int32_t>(room), stage.data(), length);
        if (decoded.damage != LzDamage::OutputPastRoom || room == limit) {
            next.resize(static_cast<size_t>(decoded.produced));
            return decoded;
        }
        room = std::min<int64_t>(limit, 2 * room);
    }
}

// Turns the stored bytes of one lump back into its `size` bytes. Returns "" on success,
// else what is wrong with the stored data. Each stage is strictly longer than the one it
// came from, and none is longer than the lump.
std::string RestoreLump(std::vector<uint8_t> stored, int32_t size, std::vector<uint8_t>& lump) {
    if (static_cast<int64_t>(stored.size()) == std::max(size, 0)) {
        lump = std::move(stored);
        return "";
    }
    std::vector<uint8_t> stage = std::move(stored);
    int64_t decoded = 0;
    for (;;) {
        std::vector<uint8_t> next;
        const LzDecodeResult result = DecodeStage(stage, size, next);
        if (result.damage != LzDamage::None)
            return std::string("damaged stream: ") + LzDamageText(result.damage);
        if (result.produced == size) {
            lump = std::move(next);
            return "";
        }
        if (next.size() <= stage.size())
            return "damaged stream: a stage does not grow";
        decoded += result.produced;
        if (decoded > kDecodedPerStageByte * result.produced + kDecodedAllowance)
            return "damaged stream: its stages grow too slowly";
        stage = std::move(next);
    }
}

std::string EntryProblem(const ArchiveEntry& entry, int32_t directoryOffset) {
    if (entry.dataOffset < ArchiveHeader::kSize || entry.storedSize < 0 ||
        int64_t{entry.dataOffset} + entry.storedSize > directoryOffset)
        return "stored data lies outside the archive's data";
    if (entry.size <= 0 ? entry.storedSize != 0
                        : entry.storedSize == 0 || entry.storedSize > entry.size)
        return "stored size does not fit the lump's size";
    return "";
}

// An archive with its header and directory read and checked against its size. The
// stored bytes of a lump are read only when it is restored, so that memory holds one
// lump at a time.
class ArchiveFile {
  public:
    void Load(const std::string& name, std::ostream& out) {
        file_ = OpenForReading(name);
        if (!file_)
            Fail(out, "Unable to open " + name + "\n");
        name_ = name;
        const int64_t size = SizeOfOpenFile(file_.get());
        if (size < 0 || size > INT32_MAX)
            FailReading(out);
        uint8_t headerBytes[ArchiveHeader::kSize];
        if (size >= ArchiveHeader::kSize &&
            !ReadAt(file_.get(), 0, headerBytes, ArchiveHeader::kSize))
            FailReading(out);
        if (size < ArchiveHeader::kSize || !ArchiveHeader::HasArchiveMagic(headerBytes))
            Fail(out, name + " is not an LMPZ archive\n");
        header_ = ArchiveHeader::Decode(headerBytes);
        LoadDirectory(size, out);
    }

    std::FILE* Stream() const { return file_.get(); }
    const ArchiveHeader& Header() const { return header_; }
    const std::vector<ArchiveEntry>& Entries() const { return entries_; }

    // Restores lump `index`, or fails with the damage found.
    std::vector<uint8_t> RestoredLump(size_t index, std::ostream& out) const {
        const ArchiveEntry& entry = entries_[index];
        std::vector<uint8_t> stored(static_cast<size_t>(entry.storedSize));
        if (!ReadAt(file_.get(), entry.dataOffset, stored.data(), entry.storedSize))
            FailReading(out);
        std::vector<uint8_t> lump;
        FailOnProblem(out, LumpProblem(index, RestoreLump(std::move(stored), entry.size, lump)));
        return lump;
    }

  private:
    [[noreturn]] void FailReading(std::ostream& out) const {
        Fail(out, "Unable to read " + name_ + "\n");
    }

    std::string LumpProblem(size_t index, const std::string& problem) const {
        return problem.empty() ? ""
                               : LumpLabel(index, entries_[index].name) + ": " + problem + "\n";
    }

    void LoadDirectory(int64_t size, std::ostream& out) {
        if (header_.lumpCount < 0)
            Fail(out, "Bad lump count " + std::to_string(header_.lumpCount) + "\n");
        if (header_.directoryOffset < ArchiveHeader::kSize ||
            int64_t{header_.directoryOffset} + int64_t{header_.lumpCount} * ArchiveEntry::kSize >
                size)
            Fail(out, "Archive directory lies outside the file\n");
        std::vector<uint8_t> bytes(static_cast<size_t>(header_.lumpCount) * ArchiveEntry::kSize);
        if (!ReadAt(file_.get(), header_.directoryOffset, bytes.data(),
                    static_cast<int64_t>(bytes.size())))
            FailReading(out);
        for (size_t at = 0; at < bytes.size(); at += ArchiveEntry::kSize) {
            entries_.push_back(ArchiveEntry::Decode(bytes.data() + at));
            FailOnProblem(out, LumpProblem(entries_.size() - 1,
                                           EntryProblem(entries_.back(), header_.directoryOffset)));
        }
    }

    FileHandle file_;
    std::string name_;
    ArchiveHeader header_{};
    std::vector<ArchiveEntry> entries_;
};

// Header, lump data in directory order with no padding, directory at the end. Every
// piece is written in order, so the WAD may go to a pipe.
void RestoreWad(const ArchiveFile& archive, const std::string& wadName, const char* magic,
                std::ostream& out) {
    const std::vector<ArchiveEntry>& entries = archive.Entries();
    int64_t dataEnd = WadHeader::kSize;
    for (const ArchiveEntry& entry : entries)
        dataEnd += std::max(entry.size, 0);
    if (dataEnd + int64_t{WadEntry::kSize} * archive.Header().lumpCount > INT32_MAX)
        Fail(out, "The WAD would be larger than 2 GiB\n");
    ReplacingFile wad;
    if (!wad.Create(wadName))
        Fail(out, "Unable to create " + wadName + "\n");
    WadHeader header{{}, archive.Header().lumpCount, static_cast<int32_t>(dataEnd)};
    std::copy(magic, magic + 4, header.magic.begin());
    uint8_t headerBytes[WadHeader::kSize];
    header.Encode(headerBytes);
    WriteOrFail(wad.Stream(), headerBytes, sizeof headerBytes, out);
    std::vector<uint8_t> directory(entries.size() * WadEntry::kSize);
    int32_t dataOffset = WadHeader::kSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t> lump = archive.RestoredLump(i, out);
        WriteOrFail(wad.Stream(), lump.data(), lump.size(), out);
        WadEntry{dataOffset, entries[i].size, entries[i].name}.Encode(directory.data() +
                                                                      i * WadEntry::kSize);
        dataOffset += static_cast<int32_t>(lump.size());
    }
    WriteOrFail(wad.Stream(), directory.data(), directory.size(), out);
    if (!wad.Commit())
        FailWriting(out);
    Print(out, "restored %d lumps into %s\n", archive.Header().lumpCount, wadName.c_str());
}

void OpenCheckedWad(WadFile& wad, const std::string& name, std::ostream& out) {
    FailOnProblem(out, wad.Open(name));
    FailOnProblem(out, wad.ReadHeader());
    FailOnProblem(out, wad.MagicProblem());
    FailOnProblem(out, wad.ReadDirectory());
}

// The first way in which lump `index` differs between archive and WAD, or "".
std::string LumpDifference(const ArchiveFile& archive, const WadFile& wad, size_t index,
                           std::ostream& out) {
    const ArchiveEntry& stored = archive.Entries()[index];
    const WadEntry& original = wad.Entries()[index];
    if (stored.name != original.name)
        return std::string("name differs: WAD has ") + PrintableName(original.name).data();
    if (stored.size != original.size)
        return "size differs: archive " + std::to_string(stored.size) + ", WAD " +
               std::to_string(original.size);
    const std::vector<uint8_t> restored = archive.RestoredLump(index, out);
    std::vector<uint8_t> expected(restored.size());
    if (!wad.ReadLump(original, expected.data()))
        Fail(out, LumpLabel(index, original.name) + ": read failed\n");
    const auto differing = std::mismatch(restored.begin(), restored.end(), expected.begin());
    if (differing.first != restored.end())
        return "byte " + std::to_string(differing.first - restored.begin()) + " differs";
    return "";
}

void CheckArchive(const ArchiveFile& archive, const std::string& archiveName,
                  const std::string& wadName, std::ostream& out) {
    WadFile wad;
    OpenCheckedWad(wad, wadName, out);
    const size_t count = archive.Entries().size();
    if (wad.Entries().size() != count)
        Fail(out, "Lump counts differ: archive " + std::to_string(count) + ", WAD " +
                      std::to_string(wad.Entries().size()) + "\n");
    for (size_t i = 0; i < count; ++i) {
        const std::string difference = LumpDifference(archive, wad, i, out);
        if (!difference.empty())
            Fail(out, LumpLabel(i, archive.Entries()[i].name) + ": " + difference + "\n");
    }
    Print(out, "%s matches %s\n", archiveName.c_str(), wadName.c_str());
}

void PrintUsage(std::ostream& out) {
    out << "Lumpress archive restorer\n"
           "Usage: UNLUMPRESS [-pwad] <archive> <wadfile>   restore the WAD\n"
           "       UNLUMPRESS -verify <archive> <wadfile>   check the archive against the WAD\n";
}

} // namespace

int RunUnlumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    const bool withOption = arguments.size() == 3;
    if ((arguments.size() != 2 && !withOption) ||
        (withOption && arguments[0] != "-verify" && arguments[0] != "-pwad")) {
        PrintUsage(out);
        return 1;
    }
    const std::string& archiveName = arguments[withOption ? 1 : 0];
    const std::string& wadName = arguments[withOption ? 2 : 1];
    const bool verify = withOption && arguments[0] == "-verify";
    return ExitStatusOf(out, [&] {
        ArchiveFile archive;
        archive.Load(archiveName, out);
        // Restoring over the archive would destroy it; checking it against itself would
        // read one file as both.
        if (NamesOpenFile(wadName, archive.Stream()))
            Fail(out, std::string("Archive and ") + (verify ? "WAD" : "output") +
                          " are the same file: " + wadName + "\n");
        if (verify)
            CheckArchive(archive, archiveName, wadName, out);
        else
            RestoreWad(archive, wadName, withOption ? "PWAD" : "IWAD", out);
    });
}
