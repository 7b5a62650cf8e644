/*
 * Implements the scalar, vector and rotation helpers behind the game's conventions. Angles are
 * degrees at the interface and radians only inside the trigonometric calls. Degenerate input
 * mostly takes an explicit early return or fallback instead of a division by zero, and many
 * functions build on Repeat, Clamp and Normalized.
 */
#include "Platform/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {
// Floor makes negative input wrap upwards: -30 with length 360 gives -30 + 360 = 330. Rounding can
// make the result equal length itself.
float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Folds a period of twice the length: t = 5 with length 3 gives 3 - |5 - 3| = 1.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
}
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
// From 350 to 10, Repeat(-340) gives 20; from 10 to 350 it gives 340, which becomes -20.
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
// The tolerance is relative above a magnitude of 8 and a fixed 8e-6 below it, so values near zero
// can still match.
bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x: x = 1 gives 1 / 2.715, about 0.368.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; the target is then moved to match, while the real
    // one stays in original for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((original - current > 0.0f) == (output > original)) {
        output = original;
        velocity = deltaTime > 0 ? (output - original) / deltaTime : 0.0f;
    }
    return output;
}
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Moves the target to its nearest equivalent, so 350 to 10 heads for 370 and the result may
    // leave 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}
} // namespace Mathf

namespace Vectors {
Vec3 Normalized(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3{0, 0, 0};
}
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime) {
    return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    float n2 = glm::dot(normal, normal);
    if (n2 < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any length: (1, 2, 3) against (0, 2, 0)
    // gives (1, 0, 3).
    return v - normal * (glm::dot(v, normal) / n2);
}
float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    return std::acos(Mathf::Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}
} // namespace Vectors

namespace Rotations {
Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vectors::Normalized(axis));
}
Quat Euler(const Vec3& d) {
    return AngleAxis(d.y, Vectors::Up) * AngleAxis(d.x, Vectors::Right) * AngleAxis(d.z, Vectors::Forward);
}
Vec3 EulerAngles(const Quat& q) {
    // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    sx = Mathf::Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = ±90 the y and z turns share an axis and only their combination is known, so z
        // is fixed at 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float rad) {
        float deg = rad * Mathf::Rad2Deg;
        deg = Mathf::Repeat(deg, 360.0f);
        // Repeat can return exactly 360 after rounding, which would break the half-open range.
        return deg >= 360.0f ? 0.0f : deg;
    };
    return {wrap(x), wrap(y), wrap(z)};
}
Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Vectors::Normalized(forward);
    if (glm::length(f) < 0.5f) return Identity();
    Vec3 r = glm::cross(up, f);
    // If up is parallel to forward, the cross product vanishes, so another axis that is not
    // parallel to f stands in.
    if (glm::length(r) < 1e-5f) r = glm::cross(std::fabs(f.y) < 0.9f ? Vectors::Up : Vectors::Forward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}
Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Vectors::Normalized(from), b = Vectors::Normalized(to);
    float d = glm::dot(a, b);
    if (d > 0.999999f) return Identity();
    // Opposite vectors have no unique rotation axis; any perpendicular one gives a valid half
    // turn.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Vectors::Right, a);
        if (glm::length(axis) < 1e-5f) axis = glm::cross(Vectors::Up, a);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    return glm::normalize(glm::rotation(a, b));
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}
float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the absolute value. Differences under about 0.16
    // degrees read as 0, which makes RotateTowards finish on its target.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * Mathf::Rad2Deg;
}
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees left and a limit of 30, t is 1/3.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}
Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}
} // namespace Rotations

Mat4 PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // The scale is multiplied on last, so it acts on a point first, along the model's own axes.
    Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}
