#pragma once
// A fixed scramble of 0..999, each once: the tree rows of the map come out the same on every run.
#include <array>

namespace RandomSequence {
constexpr int Length = 1000;
const std::array<int, Length>& Table();
} // namespace RandomSequence
