#pragma once
// What the stage clock does when it reaches the stage's time limit.
#include <array>
#include <string_view>

enum class StageTimerMode {
    Disabled = 0,      // no time limit
    GradeAtTheEnd = 1, // time up: the stage is graded
    FailAtTheEnd = 2,  // time up: the stage fails
};

constexpr std::array<std::string_view, 3> EnumNames(StageTimerMode) {
    return {"Disabled", "GradeAtTheEnd", "FailAtTheEnd"};
}
constexpr std::string_view EnumTypeName(StageTimerMode) {
    return "StageTimerMode";
}
