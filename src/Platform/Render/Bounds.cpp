#include "Platform/Render/Bounds.h"

Bounds Bounds::Transformed(const Mat4& m) const {
    // Centre plus the absolute matrix times the extents: exact for a box, no corner loop.
    Vec3 c = Vec3(m * Vec4(Center(), 1.0f));
    Vec3 e = Extents();
    Vec3 r{0, 0, 0};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            r[row] += std::fabs(m[col][row]) * e[col];
    return {c - r, c + r};
}
