// SPDX-License-Identifier: BSD-2-Clause
#include "console.h"

#include "file_names.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <new>
#include <streambuf>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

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

void FailOnMessage(std::ostream& out, const std::string& message) {
    if (!message.empty()) {
        Fail(out, message);
    }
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

void FailWriting(std::ostream& out) {
    Fail(out, "error writing output file\n");
}

#ifdef _WIN32

namespace {

// The bytes at the end of `text` that begin a character whose other bytes are still to
// come.
size_t IncompleteEnd(const std::string& text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) { // not a continuation byte
            return Utf8LengthOf(byte) > back ? back : 0;
        }
    }
    return 0;
}

// Standard output when it is a console. The programs' text is UTF-8; the console takes
// it as UTF-16 through WriteConsoleW, which shows every character whatever the console's
// code page. Each write goes out at once, as printf's did, so that a lump's line shows
// while the lump is in work; only a character cut in two waits for its other bytes.
class ConsoleBuffer : public std::streambuf {
  public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

  protected:
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const char byte = traits_type::to_char_type(character);
        return Write(&byte, 1) ? character : traits_type::eof();
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        return Write(bytes, static_cast<size_t>(count)) ? count : 0;
    }

  private:
    bool Write(const char* bytes, size_t count) {
        pending_.append(bytes, count);
        const size_t complete = pending_.size() - IncompleteEnd(pending_);
        bool valid = false; // a byte that begins no character shows as U+FFFD
        const std::wstring text = Utf16Text(pending_.substr(0, complete), valid);
        pending_.erase(0, complete);
        DWORD written = 0;
        return text.empty() || (WriteConsoleW(console_, text.data(),
                                              static_cast<DWORD>(text.size()), &written, nullptr) &&
                                written == text.size());
    }

    HANDLE console_;
    std::string pending_;
};

} // namespace

std::vector<std::string> ProgramArguments(int count, wchar_t** arguments) {
    std::vector<std::string> names;
    for (int i = 1; i < count; ++i) {
        names.push_back(Utf8Name(arguments[i]));
    }
    return names;
}

std::ostream& StandardOutput() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(output, &mode)) {
        return std::cout;
    }
    static ConsoleBuffer buffer(output);
    static std::ostream console(&buffer);
    return console;
}

#else

std::vector<std::string> ProgramArguments(int count, char** arguments) {
    return std::vector<std::string>(arguments + 1, arguments + count);
}

std::ostream& StandardOutput() {
    return std::cout;
}

#endif
