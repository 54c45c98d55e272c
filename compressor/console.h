// printf-style messages onto a stream, so that the programs can print to standard
// output and tests can capture the very same text.
#pragma once

#include <ostream>

#if defined(__GNUC__)
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)                                         \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define LUMPRESS_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

void Print(std::ostream& out, const char* format, ...) LUMPRESS_PRINTF_FORMAT(2, 3);
