/*
 * Walks the text one UTF-8 sequence at a time: the lead byte gives the length, the bytes after it
 * are checked, and the first failure returns the sequence's start.
 */
#include "Platform/Utf8.h"

std::size_t Utf8::FirstInvalid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80           ? 1
                              : (c >> 5) == 0x6  ? 2
                              : (c >> 4) == 0xE  ? 3
                              : (c >> 3) == 0x1E ? 4
                                                 : 0;
        // Lead bytes C0 and C1 could only spell overlong forms; a sequence cut off by the end
        // fails at its lead byte.
        if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return i;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i;
        const auto c1 = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (n == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)))
            return i; // overlong, surrogate
        if (n == 4 && ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90))) return i;
        i += n;
    }
    return std::string_view::npos;
}
