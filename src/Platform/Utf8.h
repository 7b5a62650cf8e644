#pragma once
// Where text stops being valid UTF-8: content files and player data may hold any bytes, and JSON
// output (reports, the store) must then replace them rather than stop.
#include <cstddef>
#include <string_view>

namespace Utf8 {
// The offset of the first byte that does not start a valid UTF-8 sequence (overlong forms and
// surrogates included), or npos when all of `s` is valid.
std::size_t FirstInvalid(std::string_view s);
inline bool Valid(std::string_view s) {
    return FirstInvalid(s) == std::string_view::npos;
}
} // namespace Utf8
