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

// An archive read whole into memory, its header and directory checked against its size.
struct Archive {
    std::vector<uint8_t> bytes;
    ArchiveHeader header{};
    std::vector<ArchiveEntry> entries;
};

std::vector<uint8_t> ReadWholeFile(const std::string& name, std::ostream& out) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        Fail(out, "Unable to open " + name + "\n");
    const int64_t size = SizeOfOpenFile(file);
    std::vector<uint8_t> bytes;
    bool read = size >= 0 && size <= INT32_MAX;
    if (read) {
        bytes.resize(static_cast<size_t>(size));
        read = ReadAt(file, 0, bytes.data(), size);
    }
    std::fclose(file);
    if (!read)
        Fail(out, "Unable to read " + name + "\n");
    return bytes;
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

Archive LoadArchive(const std::string& name, std::ostream& out) {
    Archive archive;
    archive.bytes = ReadWholeFile(name, out);
    const auto size = static_cast<int64_t>(archive.bytes.size());
    if (size < ArchiveHeader::kSize || !ArchiveHeader::HasArchiveMagic(archive.bytes.data()))
        Fail(out, name + " is not an LMPZ archive\n");
    archive.header = ArchiveHeader::Decode(archive.bytes.data());
    const ArchiveHeader& header = archive.header;
    if (header.lumpCount < 0)
        Fail(out, "Bad lump count " + std::to_string(header.lumpCount) + "\n");
    if (header.directoryOffset < ArchiveHeader::kSize ||
        int64_t{header.directoryOffset} + int64_t{header.lumpCount} * ArchiveEntry::kSize > size)
        Fail(out, "Archive directory lies outside the file\n");
    for (int32_t i = 0; i < header.lumpCount; ++i) {
        const ArchiveEntry entry = ArchiveEntry::Decode(
            archive.bytes.data() + header.directoryOffset + i * ArchiveEntry::kSize);
        const std::string problem = EntryProblem(entry, header.directoryOffset);
        if (!problem.empty())
            Fail(out, LumpLabel(archive.entries.size(), entry.name) + ": " + problem + "\n");
        archive.entries.push_back(entry);
    }
    return archive;
}

// Restores lump `index` of the archive, or fails with the damage found.
std::vector<uint8_t> RestoredLump(const Archive& archive, size_t index, std::ostream& out) {
    const ArchiveEntry& entry = archive.entries[index];
    std::vector<uint8_t> lump;
    const std::string problem = RestoreLump(archive.bytes.data() + entry.dataOffset, entry, lump);
    if (!problem.empty())
        Fail(out, LumpLabel(index, entry.name) + ": " + problem + "\n");
    return lump;
}

void WriteOrFail(std::FILE* file, const uint8_t* bytes, size_t length, std::ostream& out) {
    if (length > 0 && std::fwrite(bytes, 1, length, file) != length)
        Fail(out, "error writing output file\n");
}

// Header, lump data in directory order with no padding, directory at the end.
void RestoreWad(const Archive& archive, const std::string& wadName, const char* magic,
                std::ostream& out) {
    int64_t dataEnd = WadHeader::kSize;
    for (const ArchiveEntry& entry : archive.entries)
        dataEnd += std::max(entry.size, 0);
    if (dataEnd + int64_t{WadEntry::kSize} * archive.header.lumpCount > INT32_MAX)
        Fail(out, "The WAD would be larger than 2 GiB\n");
    ReplacingFile wad;
    if (!wad.Create(wadName))
        Fail(out, "Unable to create " + wadName + "\n");
    WadHeader header{{}, archive.header.lumpCount, static_cast<int32_t>(dataEnd)};
    std::copy(magic, magic + 4, header.magic.begin());
    uint8_t headerBytes[WadHeader::kSize];
    header.Encode(headerBytes);
    WriteOrFail(wad.Stream(), headerBytes, sizeof headerBytes, out);
    std::vector<uint8_t> directory(archive.entries.size() * WadEntry::kSize);
    int32_t dataOffset = WadHeader::kSize;
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const ArchiveEntry& entry = archive.entries[i];
        const std::vector<uint8_t> lump = RestoredLump(archive, i, out);
        WriteOrFail(wad.Stream(), lump.data(), lump.size(), out);
        WadEntry{dataOffset, entry.size, entry.name}.Encode(directory.data() + i * WadEntry::kSize);
        dataOffset += static_cast<int32_t>(lump.size());
    }
    WriteOrFail(wad.Stream(), directory.data(), directory.size(), out);
    if (!wad.Commit())
        Fail(out, "error writing output file\n");
    Print(out, "restored %d lumps into %s\n", archive.header.lumpCount, wadName.c_str());
}

// A WAD opened for checking, its header and directory checked against its size.
class CheckedWad {
  public:
    CheckedWad(const std::string& name, std::ostream& out) : file_(std::fopen(name.c_str(), "rb")) {
        if (file_ == nullptr)
            Fail(out, "Unable to open " + name + "\n");
        const int64_t size = SizeOfOpenFile(file_);
        uint8_t bytes[WadHeader::kSize];
        if (size < WadHeader::kSize || !ReadAt(file_, 0, bytes, WadHeader::kSize))
            Fail(out, "Unable to read a WAD header from " + name + "\n");
        const WadHeader header = WadHeader::Decode(bytes);
        if (!header.HasWadMagic())
            Fail(out, "Must be IWAD or PWAD\n");
        const std::string directoryProblem = WadDirectoryProblem(header, size);
        if (!directoryProblem.empty())
            Fail(out, directoryProblem);
        if (!ReadWadDirectory(file_, header, entries_))
            Fail(out, "Unable to read the WAD directory\n");
        const std::string lumpProblem = WadLumpProblem(entries_, size);
        if (!lumpProblem.empty())
            Fail(out, lumpProblem);
    }
    CheckedWad(const CheckedWad&) = delete;
    CheckedWad& operator=(const CheckedWad&) = delete;
    ~CheckedWad() {
        if (file_ != nullptr)
            std::fclose(file_);
    }

    const std::vector<WadEntry>& Entries() const { return entries_; }
    std::vector<uint8_t> Lump(size_t index, std::ostream& out) const {
        const WadEntry& entry = entries_[index];
        std::vector<uint8_t> lump(static_cast<size_t>(std::max(entry.size, 0)));
        if (!ReadAt(file_, entry.dataOffset, lump.data(), static_cast<int64_t>(lump.size())))
            Fail(out, LumpLabel(index, entry.name) + ": read failed\n");
        return lump;
    }

  private:
    std::FILE* file_;
    std::vector<WadEntry> entries_;
};

// The first way in which lump `index` differs between archive and WAD, or "".
std::string LumpDifference(const Archive& archive, const CheckedWad& wad, size_t index,
                           std::ostream& out) {
    const ArchiveEntry& stored = archive.entries[index];
    const WadEntry& original = wad.Entries()[index];
    if (stored.name != original.name)
        return std::string("name differs: WAD has ") + PrintableName(original.name).data();
    if (stored.size != original.size)
        return "size differs: archive " + std::to_string(stored.size) + ", WAD " +
               std::to_string(original.size);
    const std::vector<uint8_t> restored = RestoredLump(archive, index, out);
    const std::vector<uint8_t> expected = wad.Lump(index, out);
    const auto differing = std::mismatch(restored.begin(), restored.end(), expected.begin());
    if (differing.first != restored.end())
        return "byte " + std::to_string(differing.first - restored.begin()) + " differs";
    return "";
}

void CheckArchive(const Archive& archive, const std::string& archiveName,
                  const std::string& wadName, std::ostream& out) {
    const CheckedWad wad(wadName, out);
    if (wad.Entries().size() != archive.entries.size())
        Fail(out, "Lump counts differ: archive " + std::to_string(archive.entries.size()) +
                      ", WAD " + std::to_string(wad.Entries().size()) + "\n");
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const std::string difference = LumpDifference(archive, wad, i, out);
        if (!difference.empty())
            Fail(out, LumpLabel(i, archive.entries[i].name) + ": " + difference + "\n");
    }
    Print(out, "%s matches %s\n", archiveName.c_str(), wadName.c_str());
}

void PrintUsage(std::ostream& out) {
    out << "Lumpress archive restorer\n"
           "Usage: UNLUMPRESS [-pwad] <archive> <wadfile>   restore the WAD\n"
           "       UNLUMPRESS -verify <archive> <wadfile>   check the archive against the WAD\n";
}

} // namespace

std::string RestoreLump(const uint8_t* stored, const ArchiveEntry& entry,
                        std::vector<uint8_t>& lump) {
    const int32_t size = std::max(entry.size, 0);
    if (entry.storedSize == size) {
        lump.assign(stored, stored + size);
        return "";
    }
    if (entry.storedSize <= 0 || entry.storedSize > size)
        return "stored size does not fit the lump's size";
    // Each stage is strictly longer than the one it came from, and none is longer than
    // the lump, so `size` bytes hold every stage.
    std::vector<uint8_t> stage(stored, stored + entry.storedSize);
    lump.assign(static_cast<size_t>(size), 0);
    for (;;) {
        const LzDecodeResult decoded =
            LzDecompress(lump.data(), size, stage.data(), static_cast<int32_t>(stage.size()));
        if (decoded.damage != LzDamage::None)
            return std::string("damaged stream: ") + LzDamageText(decoded.damage);
        if (decoded.produced == size)
            return "";
        if (decoded.produced <= static_cast<int32_t>(stage.size()))
            return "damaged stream: a stage does not grow";
        stage.assign(lump.begin(), lump.begin() + decoded.produced);
    }
}

int RunUnlumpress(const std::vector<std::string>& arguments, std::ostream& out) {
    const bool withOption = arguments.size() == 3;
    if ((arguments.size() != 2 && !withOption) ||
        (withOption && arguments[0] != "-verify" && arguments[0] != "-pwad")) {
        PrintUsage(out);
        return 1;
    }
    const std::string& archiveName = arguments[withOption ? 1 : 0];
    const std::string& wadName = arguments[withOption ? 2 : 1];
    return ExitStatusOf(out, [&] {
        const Archive archive = LoadArchive(archiveName, out);
        if (withOption && arguments[0] == "-verify")
            CheckArchive(archive, archiveName, wadName, out);
        else
            RestoreWad(archive, wadName, withOption ? "PWAD" : "IWAD", out);
    });
}
