// SPDX-License-Identifier: BSD-2-Clause
// Numbers stored little-endian in a byte buffer, whatever the machine's own order:
// the registry's 32-bit values, the words of a dialog template and the integers of
// the WAD and archive records, and the words that Lumpress hashes.
#pragma once

#include <cstdint>

inline uint16_t ReadLittleEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return ReadLittleEndian16(bytes) | uint32_t{ReadLittleEndian16(bytes + 2)} << 16;
}

inline uint64_t ReadLittleEndian64(const uint8_t* bytes) {
    return ReadLittleEndian32(bytes) | uint64_t{ReadLittleEndian32(bytes + 4)} << 32;
}

inline void WriteLittleEndian16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

inline void WriteLittleEndian32(uint8_t* bytes, uint32_t value) {
    WriteLittleEndian16(bytes, static_cast<uint16_t>(value));
    WriteLittleEndian16(bytes + 2, static_cast<uint16_t>(value >> 16));
}
