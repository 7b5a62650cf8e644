#pragma once
// Locale-independent text of floating-point numbers: std::from_chars / std::to_chars where the
// standard library has them for floats (g++'s, so the desktop reads and writes exactly as they say).
// The web build's library (emscripten's libc++) has them for integers only; there the C library,
// whose locale is always "C" in the browser, reads, and fmt writes the same shortest form that
// reads back as the same number.
#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#endif

namespace CharConv {

template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    // from_chars takes no leading blank, no '+' and no hexadecimal prefix, which strtod would.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v' ||
        *p == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) text.resize(p - first + 1);
    char* end = nullptr;
    errno = 0;
    const T parsed =
        std::is_same_v<T, float> ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
#endif
}

template <class T> std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    const auto size = static_cast<size_t>(last - first);
    const auto result = fmt::format_to_n(first, size, "{}", value);
    if (result.size > size) return {last, std::errc::value_too_large};
    return {result.out, std::errc()};
#endif
}

} // namespace CharConv
