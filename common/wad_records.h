// SPDX-License-Identifier: BSD-2-Clause
// The records of a WAD file, the lump archive that the game reads and Lumpress turns
// into an archive: a 12-byte header and 16-byte directory entries. Every integer is a
// signed 32-bit little-endian number; records are encoded and decoded byte by byte,
// whatever the host's layout of a struct. Shared by the library, which writes restored
// WADs, and the programs, which read them.
#pragma once

#include "little_endian.h"

#include <array>
#include <cstdint>
#include <cstring>

using LumpName = std::array<uint8_t, 8>; // all 8 bytes kept; printed up to the first zero

inline int32_t ReadInt32(const uint8_t* bytes) {
    return static_cast<int32_t>(ReadLittleEndian32(bytes));
}

inline void WriteInt32(uint8_t* bytes, int32_t value) {
    WriteLittleEndian32(bytes, static_cast<uint32_t>(value));
}

struct WadHeader {
    static constexpr int Size = 12;
    std::array<uint8_t, 4> magic; // "IWAD" or "PWAD"
    int32_t lumpCount;
    int32_t directoryOffset;

    static WadHeader Decode(const uint8_t* bytes) {
        WadHeader header;
        std::memcpy(header.magic.data(), bytes, 4);
        header.lumpCount = ReadInt32(bytes + 4);
        header.directoryOffset = ReadInt32(bytes + 8);
        return header;
    }
    void Encode(uint8_t* bytes) const {
        std::memcpy(bytes, magic.data(), 4);
        WriteInt32(bytes + 4, lumpCount);
        WriteInt32(bytes + 8, directoryOffset);
    }
    bool HasWadMagic() const {
        return std::memcmp(magic.data(), "IWAD", 4) == 0 ||
               std::memcmp(magic.data(), "PWAD", 4) == 0;
    }
};

struct WadEntry {
    static constexpr int Size = 16;
    int32_t dataOffset;
    int32_t size; // 0 or less: the lump has no data
    LumpName name;

    static WadEntry Decode(const uint8_t* bytes) {
        WadEntry entry;
        entry.dataOffset = ReadInt32(bytes);
        entry.size = ReadInt32(bytes + 4);
        std::memcpy(entry.name.data(), bytes + 8, 8);
        return entry;
    }
    void Encode(uint8_t* bytes) const {
        WriteInt32(bytes, dataOffset);
        WriteInt32(bytes + 4, size);
        std::memcpy(bytes + 8, name.data(), 8);
    }
};

// The name as text: up to the first zero byte, at most 8 characters.
inline std::array<char, 9> PrintableName(const LumpName& name) {
    std::array<char, 9> text{};
    std::memcpy(text.data(), name.data(), 8);
    return text;
}
