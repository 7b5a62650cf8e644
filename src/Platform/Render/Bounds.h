#pragma once
// An axis-aligned box in world space: what a renderer covers, for culling, layout and tests.
#include "Platform/Math.h"

struct Bounds {
    Vec3 Min{0, 0, 0};
    Vec3 Max{0, 0, 0};

    static Bounds FromCenterSize(const Vec3& center, const Vec3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    Vec3 Center() const { return (Min + Max) * 0.5f; }
    Vec3 Size() const { return Max - Min; }
    Vec3 Extents() const { return (Max - Min) * 0.5f; }
    void Encapsulate(const Vec3& p) {
        Min = glm::min(Min, p);
        Max = glm::max(Max, p);
    }
    void Encapsulate(const Bounds& b) {
        Min = glm::min(Min, b.Min);
        Max = glm::max(Max, b.Max);
    }
    void Expand(float amount) {
        Min -= Vec3(amount * 0.5f);
        Max += Vec3(amount * 0.5f);
    }
    bool Contains(const Vec3& p) const {
        return p.x >= Min.x && p.y >= Min.y && p.z >= Min.z && p.x <= Max.x && p.y <= Max.y && p.z <= Max.z;
    }
    bool Intersects(const Bounds& b) const {
        return Min.x <= b.Max.x && Max.x >= b.Min.x && Min.y <= b.Max.y && Max.y >= b.Min.y &&
               Min.z <= b.Max.z && Max.z >= b.Min.z;
    }
    // The box that holds this one after a transform (its eight corners moved, then boxed again).
    Bounds Transformed(const Mat4& m) const;
};
