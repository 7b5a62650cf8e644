#pragma once
// Which plays of a stage an element takes part in (the "[First] " and "[Later] " line prefixes).
#include <array>
#include <string_view>

enum class RunFilter { Always = 0, FirstTimeOnly = 1, LaterOnly = 2 };

constexpr std::array<std::string_view, 3> EnumNames(RunFilter) {
    return {"Always", "FirstTimeOnly", "LaterOnly"};
}
constexpr std::string_view EnumTypeName(RunFilter) {
    return "RunFilter";
}
