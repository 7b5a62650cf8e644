#pragma once
// The result of a sequence element, a block or a whole stage.
#include <array>
#include <string_view>

enum class Outcome { Neutral = 0, Success = 1, Fail = 2 };

constexpr std::array<std::string_view, 3> EnumNames(Outcome) {
    return {"Neutral", "Success", "Fail"};
}
constexpr std::string_view EnumTypeName(Outcome) {
    return "Outcome";
}
