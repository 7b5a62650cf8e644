#pragma once
// The platform log: three levels, written to standard error, and capturable so tests can assert on lines.
#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Information, Warning, Error };

struct LogLine {
    LogLevel Level;
    std::string Text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Information, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Information, f, std::forward<A>(a)...);
    }
    template <class... A> static void Warning(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Warning, f, std::forward<A>(a)...);
    }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) {
        Format(LogLevel::Error, f, std::forward<A>(a)...);
    }

    static void Write(LogLevel level, std::string_view text);

private:
    // A usual line is formatted in the buffer's own room on the stack, so logging allocates nothing.
    template <class... A> static void Format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), f, std::forward<A>(a)...);
        Write(level, std::string_view(line.data(), line.size()));
    }

public:

    // Lines below this level are not printed (they are still captured).
    static void SetPrintLevel(LogLevel level);
    static void SetPrinting(bool on);
};

// While alive, every logged line is also recorded here (nesting: the innermost capture records).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;     // any line equal to text
    bool ContainsPart(std::string_view part) const; // any line containing part
    int Count(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines;
    LogCapture* previous = nullptr;
};
