// SPDX-License-Identifier: BSD-2-Clause
// Messages of the two programs: printf-style text onto a stream, so that the programs
// print to standard output and tests capture the very same text, and the way a run ends
// at its first failure.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Checked as the printf that formats the text: on Windows that is MinGW's own (it knows
// "%zu"), not the system's.
#if defined(__MINGW_PRINTF_FORMAT)
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)                                         \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))
#elif defined(__GNUC__)
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)                                         \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

void Print(std::ostream& out, const char* format, ...) LUMPRESS_PRINTF_FORMAT(2, 3);

// Thrown by Fail once the failure's message is printed.
struct RunFailed {};

[[noreturn]] void Fail(std::ostream& out, const std::string& message);
// Fails with `message`, unless it is empty.
void FailOnMessage(std::ostream& out, const std::string& message);

// Runs `body` and gives the exit status: 0 when it completes, 1 when it fails (its
// message printed by Fail) or when memory runs out.
int ExitStatusOf(std::ostream& out, const std::function<void()>& body);

// Fails with the one message both programs give for any failure to write their output.
[[noreturn]] void FailWriting(std::ostream& out);

// What main() hands a program.
//
// The arguments, without the program's own name, as UTF-8, the form that every file name
// has inside the programs. Windows gives them as UTF-16 to wmain(): its argv is split by
// the same C runtime as main()'s, so quoting works as before, and it holds every name the
// system allows. The ANSI argv of main() loses what lies outside the system's code page,
// and a manifest that makes UTF-8 that code page works only from Windows 10 version 1903.
#ifdef _WIN32
std::vector<std::string> ProgramArguments(int count, wchar_t** arguments);
#else
std::vector<std::string> ProgramArguments(int count, char** arguments);
#endif

// Standard output, which shows every name as it is spelt: on a Windows console the
// text is written as UTF-16, whatever the console's code page; into a file or a pipe it
// goes as the UTF-8 bytes it is made of.
std::ostream& StandardOutput();
