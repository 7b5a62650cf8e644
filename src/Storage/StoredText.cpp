/*
 * Converts numbers and booleans to and from their stored text. The number parsers share
 * ParseWhole, which accepts a text only if all of it is used up, and the two floating-point ones
 * then turn away values that are not finite. Text that does not parse gives an empty optional, so
 * callers can tell it from a real 0 or false.
 */
#include "Storage/StoredText.h"

#include "Platform/CharConv.h"

#include <charconv>
#include <cmath>

namespace {
// Only the chosen branch is compiled for a given T, so floats do not need the standard library's
// own from_chars overload.
template <class T> std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return CharConv::FromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

template <class T> std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading '+', but hand-edited files may carry one.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = FromChars(first, last, value);
    // For an int, "12abc" stops at the "a" and fails on end, "99999999999" fails on ec as out of
    // range, and a lone "+" has nothing left to read.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Folds only A to Z and compares other bytes as they are, so the locale plays no part. Equal sizes
// are checked first, which keeps b[i] in range.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}
} // namespace

namespace StoredText {

std::optional<int> ParseInt(std::string_view text) {
    return ParseWhole<int>(text);
}

std::optional<float> ParseFloat(std::string_view text) {
    auto v = ParseWhole<float>(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<double> ParseDouble(std::string_view text) {
    auto v = ParseWhole<double>(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<bool> ParseBool(std::string_view text) {
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

std::string FloatText(float value) {
    char buffer[32];
    // No terminating zero is written, so the string is built from the buffer's start up to end.
    auto [end, ec] = CharConv::ToChars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string IntText(int value) {
    // The longest 32-bit value, "-2147483648", takes 11 characters.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

} // namespace StoredText
