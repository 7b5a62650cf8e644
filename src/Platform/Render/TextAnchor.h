#pragma once
// Where a block of text sits relative to its position (world text) or inside its rectangle
// (screen text).
#include <string>
#include <vector>

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal, Bold };

namespace TextAnchors {
inline const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                   "LowerLeft",  "LowerCenter",  "LowerRight"};
    return names;
}
// 0 left / bottom, 0.5 centre, 1 right / top.
inline float Horizontal(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
inline float Vertical(TextAnchor a) {
    return 1.0f - static_cast<int>(a) / 3 * 0.5f;
}
} // namespace TextAnchors
