#pragma once
// Vectors and rotations in the game's conventions: y up, z forward, x right, angles in degrees.
// A positive turn about y turns forward towards right; a positive turn about x tilts forward down.
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    static Color Lerp(const Color& a, const Color& b, float t);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}
float Repeat(float t, float length);
float PingPong(float t, float length);
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed difference between two angles, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
bool Approximately(float a, float b);
// Critically damped spring towards target; velocity is the caller's state between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = INFINITY);
} // namespace Mathf

namespace Vectors {
constexpr Vec3 Zero{0, 0, 0};
constexpr Vec3 One{1, 1, 1};
constexpr Vec3 Up{0, 1, 0};
constexpr Vec3 Down{0, -1, 0};
constexpr Vec3 Forward{0, 0, 1};
constexpr Vec3 Back{0, 0, -1};
constexpr Vec3 Right{1, 0, 0};
constexpr Vec3 Left{-1, 0, 0};

Vec3 Normalized(const Vec3& v); // zero stays zero
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
float Angle(const Vec3& a, const Vec3& b); // degrees, 0..180
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
} // namespace Vectors

namespace Rotations {
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}
// Euler angles in degrees, applied z, then x, then y.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
Vec3 EulerAngles(const Quat& q); // each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = Vectors::Up);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
} // namespace Rotations

// Model matrix of a pose (translate * rotate * scale).
Mat4 PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale);
