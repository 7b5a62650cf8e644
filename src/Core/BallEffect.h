#pragma once
// What a ball does when it meets something.
#include <array>
#include <string_view>

enum class BallEffect { Regular = 0, Exploding = 1, Electrical = 2 };

constexpr std::array<std::string_view, 3> EnumNames(BallEffect) {
    return {"Regular", "Exploding", "Electrical"};
}
constexpr std::string_view EnumTypeName(BallEffect) {
    return "BallEffect";
}
