// SPDX-License-Identifier: BSD-2-Clause
// How the library's inside fails and how the interface turns that into a result: a
// failure is thrown as LmpzFailure with its code (and the lump it concerns, if any), and
// every entry point of lmpz.h runs its body through Guarded, which lets no exception out.
#pragma once

#include "lmpz.h"

#include <cstddef>
#include <new>

// The result that carries `code`: the codes sit at the top of size_t's range.
constexpr size_t ErrorResult(lmpz_error_code code) {
    return static_cast<size_t>(0) - static_cast<size_t>(code);
}

constexpr size_t NoLump = static_cast<size_t>(-1);

struct LmpzFailure {
    lmpz_error_code code;
    size_t lump = NoLump; // the lump whose data failed, or NoLump
};

[[noreturn]] inline void FailWith(lmpz_error_code code, size_t lump = NoLump) {
    throw LmpzFailure{code, lump};
}

inline void FailOn(lmpz_error_code code, size_t lump = NoLump) {
    if (code != LMPZ_OK) {
        FailWith(code, lump);
    }
}

// Runs `body`, which returns a result, and turns whatever it throws into an error code;
// `lump`, when not null, receives the lump of a failure (or `noLump` when it was no
// lump's).
template <class Body> size_t Guarded(Body&& body, size_t* lump = nullptr, size_t noLump = 0) {
    try {
        return body();
    } catch (const LmpzFailure& failure) {
        if (lump != nullptr) {
            *lump = failure.lump == NoLump ? noLump : failure.lump;
        }
        return ErrorResult(failure.code);
    } catch (const std::bad_alloc&) {
        if (lump != nullptr) {
            *lump = noLump;
        }
        return ErrorResult(LMPZ_ERROR_MEMORY);
    } catch (...) {
        if (lump != nullptr) {
            *lump = noLump;
        }
        return ErrorResult(LMPZ_ERROR_GENERIC);
    }
}
