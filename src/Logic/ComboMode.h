#pragma once
// How combos behave during a stage; the stage hands it to the game at start.
#include <array>
#include <string_view>

enum class ComboMode { On = 0, FailSafe = 1, Off = 2 };

constexpr std::array<std::string_view, 3> EnumNames(ComboMode) {
    return {"On", "FailSafe", "Off"};
}
constexpr std::string_view EnumTypeName(ComboMode) {
    return "ComboMode";
}
