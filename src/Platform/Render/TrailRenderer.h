#pragma once
// A ribbon behind a moving object: every frame the object has moved MinVertexDistance it leaves a
// point, and each point lives Time seconds of scaled time. The points live in a fixed ring made
// when the trail starts, so a flying ball allocates nothing.
#include "Platform/Render/Renderer.h"

#include <vector>

class TrailRenderer : public Renderer {
public:
    float Time = 5.0f; // seconds a point lives
    float MinVertexDistance = 0.1f;
    float StartWidth = 0.2f; // at the object
    float EndWidth = 0.0f;   // at the oldest point
    Color StartColor = Color::White();
    Color EndColor = Color::White().WithAlpha(0);
    bool Emitting = true;
    int MaxPoints = 256; // when full, the oldest point goes first

    TrailRenderer() {
        CastShadows = false;
        ReceiveShadows = false;
    }

    void Clear();
    // Points oldest first, not counting the object's own position (the live head).
    int PointCount() const { return count; }
    Vec3 Point(int i) const;
    float PointAge(int i) const; // seconds since the point was left
    // Position and age pairs from the oldest point to the object itself (while emitting), for drawing.
    template <class F> void ForEachVertex(F&& f) const {
        for (int i = 0; i < count; ++i)
            f(Point(i), PointAge(i));
        Vec3 head = transform()->Position();
        if (Emitting && (count == 0 || Point(count - 1) != head)) f(head, 0.0f);
    }

    Bounds GetBounds() const override;

    void Awake() override;
    void OnPrewarm() override;
    void OnEnable() override;
    void LateUpdate() override;
    static void Fields(FieldList<TrailRenderer>& f);

private:
    struct TrailPoint {
        Vec3 Position;
        double Born;
    };
    const TrailPoint& At(int i) const {
        return ring[static_cast<size_t>((first + i) % static_cast<int>(ring.size()))];
    }
    void Push(const Vec3& p, double now);
    void Reserve();

    std::vector<TrailPoint> ring;
    int first = 0;
    int count = 0;
    double now = 0;
    Vec3 lastEmitted{0, 0, 0};
    bool emitted = false;
    bool overflowReported = false;
};
