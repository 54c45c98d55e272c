// SPDX-License-Identifier: BSD-2-Clause
// Measuring programs as whole processes, for the benchmarks: wall time, CPU time (user
// plus system) and peak resident memory of a child, taken with wait4(), and commands
// that take turns so that a shared machine that slows down for a while slows them alike.
#pragma once

#include <string>
#include <vector>

struct Measure {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
};

// Runs `arguments` with standard output written to `outputName`, or thrown away when it
// is empty, and measures it; a failing command ends the benchmark. The file `removed` is
// removed first, outside the time.
Measure RunChild(const std::vector<std::string>& arguments, const std::string& removed,
                 const std::string& outputName);

// A command to measure, and the fastest of its runs so far.
struct Command {
    std::vector<std::string> arguments;
    std::string removed;          // before each run
    std::string outputName;       // for standard output; empty throws it away
    Measure fastest{1e300, 0, 0}; // before any run, slower than all
};

// `repeat` rounds in which every command runs once.
void RunInTurns(const std::vector<Command*>& commands, int repeat);

// One line of figures.
void PrintRow(const std::string& what, const Measure& measure);

// LUMPRESS_BENCH_REPEAT, or 5: the rounds of runs, the fastest of each command kept.
int RepeatFromEnvironment();
