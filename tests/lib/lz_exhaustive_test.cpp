// SPDX-License-Identifier: BSD-2-Clause
// The codec's slowest check: the production finder against the exhaustive search on
// every block of up to 14 bytes of two values. Minutes under the sanitizers, so built in
// the optimised build and run there.
#include "lz_checks.h"

#include <gtest/gtest.h>

namespace {

TEST(LzMatchFinder, AgreesWithReferenceOnEveryShortBlockOfTwoValues) {
    for (int length = 1; length <= 14; ++length) {
        for (uint32_t bits = 0; bits < (1u << length); ++bits) {
            Bytes block(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i) {
                block[i] = (bits >> i) & 1 ? 'b' : 'a';
            }
            ExpectSameStreamAsReference(block);
        }
    }
}

} // namespace
