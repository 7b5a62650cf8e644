#pragma once
// The words of a stage-script line (split at spaces, after trimming), as views into the line. A
// command line has a handful of them: they are kept inline, so reading a line allocates nothing;
// a line with more spills the rest to the heap.
#include "Core/Util.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

class StageTokens {
public:
    explicit StageTokens(std::string_view line) {
        // Words are short: a plain scan, not a library search per word.
        const std::string_view text = Trimmed(line);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != ' ') continue;
            if (i > start) Add(text.substr(start, i - start));
            start = i + 1;
        }
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::string_view operator[](std::size_t i) const { return i < Inline ? kept[i] : spilled[i - Inline]; }

    // Util::IsWhiteSpace's characters, inline: the parse asks it of nearly every byte.
    static constexpr bool IsSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    // Util::TrimEnd and Util::Trim, inline.
    static constexpr std::string_view TrimmedEnd(std::string_view text) {
        while (!text.empty() && IsSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }
    static constexpr std::string_view Trimmed(std::string_view text) {
        while (!text.empty() && IsSpace(text.front()))
            text.remove_prefix(1);
        return TrimmedEnd(text);
    }

private:
    static constexpr std::size_t Inline = 16;
    void Add(std::string_view token) {
        if (count < Inline)
            kept[count] = token;
        else
            spilled.push_back(token);
        ++count;
    }
    std::array<std::string_view, Inline> kept;
    std::vector<std::string_view> spilled;
    std::size_t count = 0;
};
