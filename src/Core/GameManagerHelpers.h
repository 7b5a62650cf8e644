#pragma once

// Small helpers shared by the files that make up the game manager.

#include "Platform/Math.h"
#include "Storage/SettingsManager.h"

#include <cmath>

namespace gamemanager_detail {
inline float Ease(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3 - 2 * t);
}
inline Quat Blend(const Quat& a, const Quat& b, float t) {
    // Normalised linear blend, along the shorter arc.
    Quat to = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + to * t);
}
inline float YawOf(const Quat& q) {
    const Vec3 fwd = q * Vectors::Forward;
    return std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg;
}
inline bool VibrationOn(Pref pref) {
    return SettingsManager::Get(pref).BoolValue();
}
constexpr int KeyM = 'm';
} // namespace gamemanager_detail

using namespace gamemanager_detail;
