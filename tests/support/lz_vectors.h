// SPDX-License-Identifier: BSD-2-Clause
// Blocks with their exact token streams, shared by the codec and the program tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// `length` bytes drawn from the values 0 to alphabet - 1.
inline Bytes RandomBytes(size_t length, int alphabet, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, alphabet - 1);
    Bytes block(length);
    for (uint8_t& byte : block) {
        byte = static_cast<uint8_t>(value(random));
    }
    return block;
}

// `count` copies of the values first, first + 1, ..., first + period - 1.
inline Bytes Periodic(int period, int count, uint8_t first = 0) {
    Bytes block;
    for (int i = 0; i < count; ++i) {
        for (int value = 0; value < period; ++value) {
            block.push_back(static_cast<uint8_t>(first + value));
        }
    }
    return block;
}

// The stream of a block written as literals only: a zero flag byte before every eight.
inline Bytes LiteralStream(const Bytes& block) {
    Bytes stream;
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % 8 == 0) {
            stream.push_back(0);
        }
        stream.push_back(block[i]);
    }
    return stream;
}

inline const Bytes& HelloBlock() {
    static const Bytes Block = TextBytes("hello hello hello");
    return Block;
}
inline const Bytes& HelloStream() {
    static const Bytes Stream = {0x02, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x20, 0xA5,
                                 0x00, 0x68, 0x00, 0x65, 0x6C, 0x6C, 0x6F};
    return Stream;
}

// 300 zero bytes: two literals, matches of 2, 4, 8, 16 and eight of 32 (distance equal
// to length), then a match of 11 and a closing literal.
inline const Bytes& ZerosBlock() {
    static const Bytes Block(300, 0);
    return Block;
}
inline const Bytes& ZerosStream() {
    static const Bytes Stream = [] {
        Bytes s = {0x3F, 0x00, 0x00, 0x21, 0x00, 0x63, 0x00, 0xE7,
                   0x00, 0xEF, 0x01, 0xFF, 0x03, 0xFF, 0x03, 0xFE};
        for (int i = 0; i < 6; ++i) {
            s.insert(s.end(), {0xFF, 0x03});
        }
        s.insert(s.end(), {0x4A, 0x01, 0x00});
        return s;
    }();
    return Stream;
}
