#pragma once
// How a game scene is played: survival cycles its rooms against the clock, the campaign grades
// one scripted stage after another.
#include <array>
#include <string_view>

enum class GameMode { Survival = 0, ScriptedLevels = 1 };

constexpr std::array<std::string_view, 2> EnumNames(GameMode) {
    return {"Survival", "ScriptedLevels"};
}
constexpr std::string_view EnumTypeName(GameMode) {
    return "GameMode";
}
