#pragma once
// Whether an effect helps the player, hinders them, or just makes the game odd; it picks the colour
// the effect is announced and timed in.
#include <array>
#include <string_view>

enum class EffectKind { Neutral = 0, Bad = 1, Good = 2 };

constexpr std::array<std::string_view, 3> EnumNames(EffectKind) {
    return {"Neutral", "Bad", "Good"};
}
constexpr std::string_view EnumTypeName(EffectKind) {
    return "EffectKind";
}
