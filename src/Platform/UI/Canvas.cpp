#include "Platform/UI/Canvas.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/UI/EventSystem.h"

#include <algorithm>

KR_COMPONENT(Canvas);

namespace {
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
void Forget(Canvas* c) {
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
Vec2 ScreenSize() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return {1280, 720};
    return {static_cast<float>(std::max(1, e->GetInput().ScreenWidth())),
            static_cast<float>(std::max(1, e->GetInput().ScreenHeight()))};
}
} // namespace

void Canvas::Fields(FieldList<Canvas>& f) {
    f.Add("SortOrder", &Canvas::SortOrder)
        .Add("ReferenceResolution", &Canvas::ReferenceResolution)
        .Add("MatchWidthOrHeight", &Canvas::MatchWidthOrHeight)
        .Add("MinimumWidth", &Canvas::MinimumWidth);
}

float Canvas::ScaleFactor() const {
    if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1.0f;
    Vec2 screen = ScreenSize();
    // Blend in log space so that doubling the width and halving the height cancel out.
    float lw = std::log2(screen.x / ReferenceResolution.x), lh = std::log2(screen.y / ReferenceResolution.y);
    const float scale = std::exp2(lw + (lh - lw) * Mathf::Clamp01(MatchWidthOrHeight));
    if (MinimumWidth > 0 && screen.x / scale < MinimumWidth) return screen.x / MinimumWidth;
    return scale;
}

Vec2 Canvas::Size() const {
    return ScreenSize() / ScaleFactor();
}

void Canvas::DrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : Registry()) {
        if (!c->IsActiveAndEnabled()) continue;
        Transform* parent = c->transform()->Parent();
        if (parent && parent->Owner()->GetComponentInParent<Canvas>()) continue; // drawn with its root
        out.push_back(c);
    }
    // Stable, by sort order; an insertion sort of the few root canvases needs no scratch buffer,
    // and hit tests ask for this on every pointer event.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        size_t j = i;
        for (; j > 0 && c->SortOrder < out[j - 1]->SortOrder; --j)
            out[j] = out[j - 1];
        out[j] = c;
    }
}

void Canvas::OnEnable() {
    Forget(this);
    Registry().push_back(this);
    // Pointer events reach the UI from the moment the first canvas shows.
    EventSystem::Get();
}
void Canvas::OnDisable() {
    Forget(this);
}
Canvas::~Canvas() {
    Forget(this);
}
