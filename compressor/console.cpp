#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

void Print(std::ostream& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length > 0) {
        std::vector<char> text(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        out.write(text.data(), length);
    }
    va_end(arguments);
}

void Fail(std::ostream& out, const std::string& message) {
    out << message;
    throw RunFailed{};
}

void FailOnProblem(std::ostream& out, const std::string& problem) {
    if (!problem.empty())
        Fail(out, problem);
}

int ExitStatusOf(std::ostream& out, const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const RunFailed&) {
        return 1;
    } catch (const std::bad_alloc&) {
        out << "Out of memory\n";
        return 1;
    }
}

void WriteOrFail(std::FILE* file, const uint8_t* bytes, size_t length, std::ostream& out) {
    if (length > 0 && std::fwrite(bytes, 1, length, file) != length)
        FailWriting(out);
}

void FailWriting(std::ostream& out) {
    Fail(out, "error writing output file\n");
}
