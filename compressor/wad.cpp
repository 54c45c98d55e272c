// SPDX-License-Identifier: BSD-2-Clause
#include "wad.h"

#include <algorithm>
#include <cstdio>

// Reads a WAD from the header to the directory to single lumps, checking counts and offsets
// against the file size before relying on them. WadFile joins the free functions into steps that
// share the open file, its size, the header and the entries. Open sets the size that later checks
// need, and ReadHeader fills the header that MagicMessage and ReadDirectory use.
std::string WadDirectoryMessage(const WadHeader& header, int64_t fileSize) {
    if (header.lumpCount < 0) {
        return "Bad lump count " + std::to_string(header.lumpCount) + "\n";
    }
    const int64_t directoryEnd =
        int64_t{header.directoryOffset} + int64_t{header.lumpCount} * WadEntry::Size;
    if (header.directoryOffset < 0 || directoryEnd > fileSize) {
        return "WAD directory lies outside the file\n";
    }
    return "";
}

bool ReadWadDirectory(std::FILE* file, const WadHeader& header, std::vector<WadEntry>& entries) {
    // The count must have passed WadDirectoryMessage: that bounds this allocation by the file
    // size, and a negative count would convert to a huge one.
    std::vector<uint8_t> bytes(static_cast<size_t>(header.lumpCount) * WadEntry::Size);
    if (!ReadAt(file, header.directoryOffset, bytes.data(), static_cast<int64_t>(bytes.size()))) {
        return false;
    }
    entries.clear();
    entries.reserve(static_cast<size_t>(header.lumpCount));
    for (size_t at = 0; at < bytes.size(); at += WadEntry::Size) {
        entries.push_back(WadEntry::Decode(bytes.data() + at));
    }
    return true;
}

std::string WadLumpMessage(const std::vector<WadEntry>& entries, int64_t fileSize) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const WadEntry& entry = entries[i];
        // An empty lump may have any offset, since nothing is read for it. In a file of 100 bytes,
        // offset 90 with size 10 passes and size 11 does not.
        if (entry.size > 0 &&
            (entry.dataOffset < 0 || int64_t{entry.dataOffset} + entry.size > fileSize)) {
            return "Lump " + std::to_string(i) + " (" + PrintableName(entry.name).data() +
                   ") lies outside the file\n";
        }
    }
    return "";
}

std::string WadFile::Open(const std::string& name) {
    file_ = OpenForReading(name);
    if (!file_) {
        return "Unable to open " + name + "\n";
    }
    name_ = name;
    size_ = SizeOfOpenFile(file_.get());
    return "";
}

std::string WadFile::ReadHeader() {
    uint8_t bytes[WadHeader::Size];
    if (size_ < WadHeader::Size || !ReadAt(file_.get(), 0, bytes, WadHeader::Size)) {
        return "Unable to read a WAD header from " + name_ + "\n";
    }
    header_ = WadHeader::Decode(bytes);
    return "";
}

std::string WadFile::MagicMessage() const {
    return header_.HasWadMagic() ? "" : "Must be IWAD or PWAD\n";
}

std::string WadFile::ReadDirectory() {
    std::string layoutMessage = WadDirectoryMessage(header_, size_);
    if (!layoutMessage.empty()) {
        return layoutMessage;
    }
    if (!ReadWadDirectory(file_.get(), header_, entries_)) {
        return "Unable to read the WAD directory\n";
    }
    return WadLumpMessage(entries_, size_);
}

bool WadFile::ReadLump(const WadEntry& entry, uint8_t* bytes) const {
    // A negative size is read as 0 bytes, matching WadLumpMessage, which lets such entries
    // through.
    return ReadAt(file_.get(), entry.dataOffset, bytes, std::max(entry.size, 0));
}
