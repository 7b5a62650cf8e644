#pragma once
// Which play of a stage this is; the game decides it and hands it to the stage at start.
#include <array>
#include <string_view>

enum class StageIteration {
    FirstRunFirstTime = 0, // never completed, not a restart
    FirstRunRetry = 1,     // never completed, restarted
    LaterRunFirstTime = 2, // completed before, not a restart
    LaterRunRetry = 3,     // completed before, restarted
};

constexpr std::array<std::string_view, 4> EnumNames(StageIteration) {
    return {"FirstRunFirstTime", "FirstRunRetry", "LaterRunFirstTime", "LaterRunRetry"};
}
constexpr std::string_view EnumTypeName(StageIteration) {
    return "StageIteration";
}
