#pragma once
// Conversions between the game's math types and the simulation's. Both are right-handed with y up,
// so vectors and rotations map component by component.
#include "Platform/Math.h"

#include <LinearMath/btTransform.h>

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Same pose within rounding: decides whether a moved transform really changed a collider's place.
inline bool SamePose(const btTransform& a, const btTransform& b) {
    const float eps = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > eps * eps) return false;
    return std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < eps;
}
