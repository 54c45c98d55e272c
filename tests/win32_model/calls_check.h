// SPDX-License-Identifier: BSD-2-Clause
// The checks of calls_test.cpp, whose cases build twice: natively against our model
// of Win32 and for Windows, where they run under Wine in the end-to-end run. Both
// builds use this small layer (there is no GoogleTest for the Windows targets), so
// the model and the real platform answer the very same cases.
#pragma once

#include <windows.h>

namespace calls {

using CaseBody = void (*)();

// The key below HKEY_CURRENT_USER under which the cases keep their registry values.
constexpr char CasesKey[] = "Software\\Kettlewing\\Model cases";

// Adds a case to the run, in order of definition; the result only serves to run the
// registration before main.
bool Register(const char* name, CaseBody body);

// Names what the checks that follow are about, for their failure lines, until the
// next call or the end of the case.
void Context(const char* what);

void CheckNumber(long long actual, long long expected, const char* what, const char* file,
                 int line);
void CheckText(const char* actual, const char* expected, const char* what, const char* file,
               int line);

// What differs between the two builds' setting, written once per side
// (calls_on_model.cpp, calls_on_windows.cpp):
void ResetState();               // a fresh model, or the cases' registry key removed
void Click(HWND dialog, int id); // a user's click on a button
void Type(HWND dialog, int id, const char* text); // a user's typing over a field's text
void AddFile(const char* name);                   // an empty file in the current directory
extern const char* const RunsOn;                  // "model" or "windows"

} // namespace calls

#define CALL_CASE(name)                                                                            \
    void name();                                                                                   \
    [[maybe_unused]] const bool name##Registered = calls::Register(#name, name);                   \
    void name()

#define CHECK_NUMBER(actual, expected)                                                             \
    calls::CheckNumber(static_cast<long long>(actual), static_cast<long long>(expected), #actual,  \
                       __FILE__, __LINE__)
#define CHECK_TEXT(actual, expected) calls::CheckText(actual, expected, #actual, __FILE__, __LINE__)

// A known difference between the model and Windows: the expectation on each side.
// Every use says why the difference does not matter to the program.
#ifdef _WIN32
#define KNOWN_DIFFERENCE(onModel, onWindows) (onWindows)
#else
#define KNOWN_DIFFERENCE(onModel, onWindows) (onModel)
#endif
