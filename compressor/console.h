// Messages of the two programs: printf-style text onto a stream, so that the programs
// print to standard output and tests capture the very same text, and the way a run ends
// at its first failure.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#if defined(__GNUC__)
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)                                         \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

void Print(std::ostream& out, const char* format, ...) LUMPRESS_PRINTF_FORMAT(2, 3);

// Thrown by Fail once the failure's message is printed.
struct RunFailed {};

[[noreturn]] void Fail(std::ostream& out, const std::string& message);
// Fails with `problem` as the message, unless it is empty.
void FailOnProblem(std::ostream& out, const std::string& problem);

// Runs `body` and gives the exit status: 0 when it completes, 1 when it fails (its
// message printed by Fail) or when memory runs out.
int ExitStatusOf(std::ostream& out, const std::function<void()>& body);

// Writes `length` bytes (none is always a success) to a program's output file, or fails
// with the one message both programs give for any failure to write their output.
void WriteOrFail(std::FILE* file, const uint8_t* bytes, size_t length, std::ostream& out);
[[noreturn]] void FailWriting(std::ostream& out);
