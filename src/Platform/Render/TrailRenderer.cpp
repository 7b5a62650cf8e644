#include "Platform/Render/TrailRenderer.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"

KR_COMPONENT(TrailRenderer);

void TrailRenderer::Fields(FieldList<TrailRenderer>& f) {
    f.Add("Time", &TrailRenderer::Time)
        .Add("MinVertexDistance", &TrailRenderer::MinVertexDistance)
        .Add("StartWidth", &TrailRenderer::StartWidth)
        .Add("EndWidth", &TrailRenderer::EndWidth)
        .Add("StartColor", &TrailRenderer::StartColor)
        .Add("EndColor", &TrailRenderer::EndColor)
        .Add("Emitting", &TrailRenderer::Emitting)
        .Add("MaxPoints", &TrailRenderer::MaxPoints);
    BaseFields(f);
}

void TrailRenderer::Awake() {
    Reserve();
}

void TrailRenderer::OnPrewarm() {
    Renderer::OnPrewarm();
    Reserve();
}

void TrailRenderer::Reserve() {
    size_t cap = static_cast<size_t>(std::max(2, MaxPoints));
    if (ring.size() == cap) return;
    // MaxPoints changed: lay the ring out again, keeping the newest points.
    std::vector<TrailPoint> fresh(cap);
    int keep = std::min(count, static_cast<int>(cap));
    for (int i = 0; i < keep; ++i)
        fresh[static_cast<size_t>(i)] = At(count - keep + i);
    ring.swap(fresh);
    first = 0;
    count = keep;
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail switched back on starts where the object is now, not where it was.
    Clear();
}

void TrailRenderer::Clear() {
    first = 0;
    count = 0;
    emitted = false;
}

Vec3 TrailRenderer::Point(int i) const {
    return At(i).Position;
}
float TrailRenderer::PointAge(int i) const {
    return static_cast<float>(now - At(i).Born);
}

void TrailRenderer::Push(const Vec3& p, double t) {
    int cap = static_cast<int>(ring.size());
    if (count == cap) {
        if (!overflowReported) {
            Log::Warning(
                "TrailRenderer on '{}' holds {} points; the oldest are dropped early (raise MaxPoints)",
                gameObject()->Path(), cap);
            overflowReported = true;
        }
        first = (first + 1) % cap;
        --count;
    }
    ring[static_cast<size_t>((first + count) % cap)] = {p, t};
    ++count;
}

void TrailRenderer::LateUpdate() {
    now = Engine::Current().GetTime().Time;
    Reserve();
    // 1. points older than Time go
    while (count > 0 && now - At(0).Born >= Time) {
        first = (first + 1) % static_cast<int>(ring.size());
        --count;
    }
    // 2. a new point once the object has moved far enough from the newest one
    if (!Emitting) return;
    Vec3 p = transform()->Position();
    // Measured from the last point left, even once it has faded: an object at rest leaves nothing.
    if (!emitted || glm::distance(p, lastEmitted) >= MinVertexDistance) {
        Push(p, now);
        lastEmitted = p;
        emitted = true;
    }
}

Bounds TrailRenderer::GetBounds() const {
    Vec3 head = transform()->Position();
    Bounds b{head, head};
    for (int i = 0; i < count; ++i)
        b.Encapsulate(Point(i));
    b.Expand(std::max(StartWidth, EndWidth));
    return b;
}
