#pragma once
// A polyline drawn as a camera-facing ribbon: the predicted flight path, electric arcs.
// Its material's "_MainTex" offset lets a dashed pattern crawl along the line.
#include "Platform/Render/Renderer.h"

#include <span>
#include <vector>

enum class LineTextureMode { Stretch, Tile }; // Tile: the texture repeats once per world unit

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> Positions;
    bool UseWorldSpace = true; // false: positions are local to the object
    bool Loop = false;         // join the last point back to the first
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    Color StartColor = Color::White();
    Color EndColor = Color::White();
    LineTextureMode TextureMode = LineTextureMode::Stretch;

    LineRenderer() {
        CastShadows = false;
        ReceiveShadows = false;
    }

    int PositionCount() const { return static_cast<int>(Positions.size()); }
    void SetPositionCount(int count) { Positions.resize(static_cast<size_t>(std::max(0, count))); }
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::span<const Vec3> points) { Positions.assign(points.begin(), points.end()); }
    Vec3 WorldPosition(int index) const; // the point in world space whatever UseWorldSpace says
    // Width and colour at a fraction 0..1 of the way along the line.
    float WidthAt(float t) const { return StartWidth + (EndWidth - StartWidth) * t; }
    Color ColorAt(float t) const { return Color::Lerp(StartColor, EndColor, t); }

    Bounds GetBounds() const override;
    static void Fields(FieldList<LineRenderer>& f);
};
