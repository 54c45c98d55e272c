// SPDX-License-Identifier: BSD-2-Clause
// Runs every case of calls_test.cpp in order, each from a fresh state, and prints one
// line per case and a total. The status is 1 when any check failed.
#include "calls_check.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Keeps the list of registered cases and the failure count that the checks and main share.
// CALL_CASE fills the list through Register before main starts. A failing check prints its lines
// and raises failedChecks, but the case runs on. main tells a failed case by comparing that count
// before and after its body.
struct Case {
    const char* name;
    calls::CaseBody body;
};

std::vector<Case>& Cases() {
    // A function's static is built on first use, so the list exists when another file's
    // initialisers register cases, whatever order the files are initialised in.
    static std::vector<Case> cases;
    return cases;
}

int failedChecks = 0;
const char* context = "";

void ReportFailure(const char* what, const char* file, int line) {
    ++failedChecks;
    std::printf("    %s:%d: %s%s%s\n", file, line, what, *context ? ", for " : "", context);
}

} // namespace

namespace calls {

void Context(const char* what) {
    // Only the pointer is kept, so the text must outlive the checks that follow.
    context = what;
}

bool Register(const char* name, CaseBody body) {
    Cases().push_back({name, body});
    return true;
}

void CheckNumber(long long actual, long long expected, const char* what, const char* file,
                 int line) {
    if (actual != expected) {
        ReportFailure(what, file, line);
        std::printf("      is %lld, expected %lld\n", actual, expected);
    }
}

void CheckText(const char* actual, const char* expected, const char* what, const char* file,
               int line) {
    if (std::strcmp(actual, expected) != 0) {
        ReportFailure(what, file, line);
        std::printf("      is \"%s\", expected \"%s\"\n", actual, expected);
    }
}

} // namespace calls

int main() {
    int failedCases = 0;
    for (const Case& c : Cases()) {
        calls::ResetState();
        calls::Context("");
        int before = failedChecks;
        c.body();
        bool passed = failedChecks == before;
        failedCases += !passed;
        std::printf("%s %s\n", passed ? "PASS" : "FAIL", c.name);
    }
    std::printf("win32 calls on the %s: %zu cases, %d failed\n", calls::RunsOn, Cases().size(),
                failedCases);
    std::fflush(stdout);
    return failedCases == 0 ? 0 : 1;
}
