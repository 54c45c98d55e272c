// SPDX-License-Identifier: BSD-2-Clause
// One pass of the LZ encoder over a block, with the match search as a parameter: the
// reference pass (lz_encoder.cpp) and the production finder's (lz_match_finder.cpp) are
// this one loop, each compiled with its search inline.
#pragma once

#include "little_endian.h"
#include "lz_format.h"
#include "lz_match_finder.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

// Appends tokens to the output, opening a new group with its flag byte whenever the
// previous group holds eight tokens; the first group is open from the start, as a block
// of one byte or more has a token. Finish completes the stream. Its state lives in
// registers: nothing here has its address taken, so the bytes that it stores (which may
// alias anything) do not make the compiler store and reload it around every token.
class TokenWriter {
  public:
    explicit TokenWriter(uint8_t* destination)
        : start_(destination), flagByte_(destination), out_(destination + 1) {}

    void BeginTokenGroupIfFull() {
        if (mask_ != 0) {
            return;
        }
        *flagByte_ = static_cast<uint8_t>(flags_);
        mask_ = 0x80;
        flags_ = 0;
        flagByte_ = out_++;
    }
    void Literal(uint8_t byte) {
        *out_++ = byte;
        mask_ >>= 1;
    }
    void Match(int32_t distance, int32_t length) {
        assert(distance >= 1 && distance <= WindowReach);
        assert(length >= 2 && length <= LongestMatch && length <= distance);
        const uint32_t word = (static_cast<uint32_t>(distance - 1) << 5) | (length - 1);
        flags_ |= mask_;
        WriteLittleEndian16(out_, static_cast<uint16_t>(word));
        out_ += 2;
        mask_ >>= 1;
    }
    // Completes the last group; the count of bytes written.
    int32_t Finish() {
        *flagByte_ = static_cast<uint8_t>(flags_);
        return static_cast<int32_t>(std::min<int64_t>(out_ - start_, INT32_MAX));
    }

  private:
    uint8_t* start_;
    // A group's flags are gathered here and stored when the next group begins or the
    // stream ends, rather than or-ed into the output a match at a time.
    uint8_t* flagByte_;
    uint8_t* out_;
    uint32_t flags_ = 0;
    uint32_t mask_ = 0x80;
};

// The pass itself, with the match search as a parameter: every finder must make the
// same choice at every step, so the loop that turns choices into tokens exists once.
template <class Finder>
int32_t CompressWith(Finder& finder, uint8_t* destination, const uint8_t* source, int32_t length) {
    if (length <= 0) {
        return 0;
    }
    TokenWriter writer(destination);
    const uint8_t* windowStart = source;
    const uint8_t* current = source;
    int32_t left = length;
    while (left > 0) {
        writer.BeginTokenGroupIfFull();
        const int32_t limit = left <= LongestMatch ? left : LimitBeyondLongest;
        const LzMatch match = finder(windowStart, current, limit);
        if (match.position != nullptr && match.length >= 2) {
            writer.Match(static_cast<int32_t>(current - match.position), match.length);
            current += match.length;
            left -= match.length;
        } else {
            writer.Literal(*current);
            ++current;
            --left;
        }
        if (current - windowStart > WindowReach) {
            windowStart = current - WindowReach;
        }
    }
    return writer.Finish();
}
