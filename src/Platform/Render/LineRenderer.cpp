/*
 * Stores the points of a line and works out their world positions and bounds. A bad index does not
 * throw: writing logs an error and changes nothing, while reading quietly gives the zero vector.
 */
#include "Platform/Render/LineRenderer.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"

KR_COMPONENT(LineRenderer);

void LineRenderer::Fields(FieldList<LineRenderer>& f) {
    f.Add("Positions", &LineRenderer::Positions)
        .Add("UseWorldSpace", &LineRenderer::UseWorldSpace)
        .Add("Loop", &LineRenderer::Loop)
        .Add("StartWidth", &LineRenderer::StartWidth)
        .Add("EndWidth", &LineRenderer::EndWidth)
        .Add("StartColor", &LineRenderer::StartColor)
        .Add("EndColor", &LineRenderer::EndColor)
        .Enum("TextureMode", &LineRenderer::TextureMode, {"Stretch", "Tile"});
    BaseFields(f);
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer on '{}': position {} is outside 0..{}", gameObject()->Path(), index,
                   PositionCount() - 1);
        return;
    }
    Positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return Vec3{0, 0, 0};
    return Positions[static_cast<size_t>(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
    Vec3 p = GetPosition(index);
    return UseWorldSpace ? p : transform()->TransformPoint(p);
}

Bounds LineRenderer::GetBounds() const {
    if (Positions.empty()) {
        Vec3 p = transform()->Position();
        return {p, p};
    }
    // Starts from the first point, because a default box would also take in the world origin.
    Bounds b{WorldPosition(0), WorldPosition(0)};
    for (int i = 1; i < PositionCount(); ++i)
        b.Encapsulate(WorldPosition(i));
    b.Expand(std::max(StartWidth, EndWidth));
    return b;
}
