// SPDX-License-Identifier: BSD-2-Clause
// The records of the "LMPZ" archive. Every integer is a signed 32-bit little-endian
// number; records are encoded and decoded byte by byte, whatever the host's layout of a
// struct.
//
// Archive layout, with no padding anywhere:
//   offset 0                ArchiveHeader (12 bytes)
//   offset 12               the stored data of every lump, in directory order
//   directoryOffset         lumpCount ArchiveEntry records (20 bytes each)
// A lump's stored bytes are: nothing (size <= 0, storedSize 0), its bytes unchanged
// (storedSize == size), or k >= 1 passes of LzCompress (0 < storedSize < size).
#pragma once

#include "wad_records.h"

#include <cstdint>
#include <cstring>

struct ArchiveHeader {
    static constexpr int Size = 12;
    static constexpr char Magic[5] = "LMPZ"; // stored without the terminating zero
    int32_t lumpCount;
    int32_t directoryOffset;

    static ArchiveHeader Decode(const uint8_t* bytes) {
        return ArchiveHeader{ReadInt32(bytes + 4), ReadInt32(bytes + 8)};
    }
    static bool HasArchiveMagic(const uint8_t* bytes) { return std::memcmp(bytes, Magic, 4) == 0; }
    void Encode(uint8_t* bytes) const {
        std::memcpy(bytes, Magic, 4);
        WriteInt32(bytes + 4, lumpCount);
        WriteInt32(bytes + 8, directoryOffset);
    }
};

struct ArchiveEntry {
    static constexpr int Size = 20;
    int32_t dataOffset; // for a lump without data: where the next stored data would begin
    int32_t size;       // the WAD entry's size, copied even when 0 or less
    int32_t storedSize;
    LumpName name;

    static ArchiveEntry Decode(const uint8_t* bytes) {
        ArchiveEntry entry;
        entry.dataOffset = ReadInt32(bytes);
        entry.size = ReadInt32(bytes + 4);
        entry.storedSize = ReadInt32(bytes + 8);
        std::memcpy(entry.name.data(), bytes + 12, 8);
        return entry;
    }
    void Encode(uint8_t* bytes) const {
        WriteInt32(bytes, dataOffset);
        WriteInt32(bytes + 4, size);
        WriteInt32(bytes + 8, storedSize);
        std::memcpy(bytes + 12, name.data(), 8);
    }
};
