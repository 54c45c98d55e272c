// SPDX-License-Identifier: BSD-2-Clause
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval& time) {
    // Whole seconds plus millionths: 2 s and 500000 µs give 2.5.
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

} // namespace

Measure RunChild(const std::vector<std::string>& arguments, const std::string& removed,
                 const std::string& outputName) {
    std::remove(removed.c_str());
    // Started after the removal but before the fork, so wall time includes starting the program.
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int output = outputName.empty()
                               ? open("/dev/null", O_WRONLY)
                               : open(outputName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; 127 then trips the parent's status check. _exit leaves
        // alone the stdio buffers copied from the parent, whose pending text would otherwise be
        // written twice.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Gives the usage of this one child, where getrusage would sum over the earlier children too.
    wait4(child, &status, 0, &usage);
    // A child killed by a signal has not exited, so it counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
        std::exit(1);
    }
    Measure measure;
    measure.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    measure.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    measure.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
    return measure;
}

void RunInTurns(const std::vector<Command*>& commands, int repeat) {
    for (int round = 0; round < repeat; ++round) {
        // With commands A and B and two rounds the order is A B A B.
        for (Command* command : commands) {
            const Measure run = RunChild(command->arguments, command->removed, command->outputName);
            // Wall time alone decides, and the whole Measure is replaced, so CPU time and peak
            // come from that same run.
            if (run.wallSeconds < command->fastest.wallSeconds) {
                command->fastest = run;
            }
        }
    }
}

void PrintRow(const std::string& what, const Measure& measure) {
    std::printf("  %-26s wall %7.3f s   cpu %7.3f s   peak %7.1f MiB\n", what.c_str(),
                measure.wallSeconds, measure.cpuSeconds, measure.peakMiB);
}

int RepeatFromEnvironment() {
    const char* text = std::getenv("LUMPRESS_BENCH_REPEAT");
    // Text without a number gives 0, which becomes 1 round; only an unset variable gives 5.
    return text != nullptr ? std::max(1, std::atoi(text)) : 5;
}
