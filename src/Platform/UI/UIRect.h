#pragma once
// A screen UI element's rectangle in its own space, and the map from that space to screen pixels.
#include "Platform/Math.h"

#include <glm/mat3x3.hpp>

struct UIRect {
    Vec2 Min{0, 0};
    Vec2 Size{0, 0};
    Vec2 Max() const { return Min + Size; }
    Vec2 Center() const { return Min + Size * 0.5f; }
    bool Contains(const Vec2& p) const {
        return p.x >= Min.x && p.y >= Min.y && p.x <= Min.x + Size.x && p.y <= Min.y + Size.y;
    }
};

// A 2D affine map (column-major 3x3) from an element's local space to screen pixels.
using UIMatrix = glm::mat3;
