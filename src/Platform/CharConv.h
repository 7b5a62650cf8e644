#pragma once
// Locale-independent text of floating-point numbers: std::from_chars / std::to_chars where the
// standard library has them for floats (g++'s, so the desktop reads and writes exactly as they say).
// The web build's library (emscripten's libc++) has them for integers only; there the portable forms
// below stand in: the C library reads (its locale is always "C" in the browser) and fmt writes the
// same shortest form that reads back as the same number.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace CharConv {

namespace Portable {
// What std::from_chars does for float and double in its general format: no leading blank, '+' or
// hexadecimal prefix; out of range leaves `value` alone.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, double>);
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v' ||
        *p == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // "0x1p3" reads as the 0 before the x, as from_chars reads it.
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
}

// The shortest text that reads back as the same float, fixed or scientific as std::to_chars chooses:
// whichever is shorter, fixed on a tie. fmt gives the shortest digits, in fixed form for the
// exponents where fixed can be the shorter (-4 to 15); the scientific form is made from those.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
    char plain[48];
    const size_t n = fmt::format_to_n(plain, sizeof plain - 1, "{}", value).size;
    const std::string_view fixed(plain, n);
    std::string text(fixed);
    if (fixed.find_first_of("eEn") == std::string_view::npos && fixed.find("inf") == std::string_view::npos) {
        const bool negative = !fixed.empty() && fixed[0] == '-';
        const std::string_view magnitude = fixed.substr(negative ? 1 : 0);
        const size_t point = std::min(magnitude.find('.'), magnitude.size());
        std::string digits;
        for (char c : magnitude)
            if (c != '.') digits += c;
        const size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
        int exponent = static_cast<int>(point) - static_cast<int>(lead) - 1;
        digits.erase(0, lead);
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        if (digits.empty()) { // zero
            digits = "0";
            exponent = 0;
        }
        std::string scientific = negative ? "-" : "";
        scientific += digits[0];
        if (digits.size() > 1) scientific += "." + digits.substr(1);
        scientific += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        if (scientific.size() < fixed.size()) text = scientific;
    }
    if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::copy(text.begin(), text.end(), first);
    return {first + text.size(), std::errc()};
}
} // namespace Portable

template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return Portable::FromChars(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, float value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return Portable::ToChars(first, last, value);
#endif
}

} // namespace CharConv
