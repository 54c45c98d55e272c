// SPDX-License-Identifier: BSD-2-Clause
// The model's state as a whole: reset, problem reporting, name comparison.
#include "model.h"

#include <cstdio>
#include <cstdlib>

namespace hostmodel {

namespace {

void PrintAndAbort(const std::string& problem) {
    std::fprintf(stderr, "win32 host: %s\n", problem.c_str());
    std::abort();
}

// Kept outside State, so a handler installed by a test survives Reset.
host::ProblemHandler& Handler() {
    static host::ProblemHandler handler = PrintAndAbort;
    return handler;
}

} // namespace

State& Model() {
    static State state;
    return state;
}

void Problem(const std::string& text) {
    Handler()(text);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = AsciiLower(c);
    }
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

} // namespace hostmodel

namespace host {

void Reset() {
    // This must come first: the assignment below drops the only record of the block addresses, and
    // they could no longer be freed.
    hostmodel::ReleaseGlobalBlocks();
    hostmodel::Model() = hostmodel::State();
}

void SetProblemHandler(ProblemHandler handler) {
    // An empty handler brings back the default, so Problem has a function to call whichever
    // argument is given.
    hostmodel::Handler() = handler ? std::move(handler) : hostmodel::PrintAndAbort;
}

} // namespace host
