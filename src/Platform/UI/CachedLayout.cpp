/*
 * Remembers the inputs of one object's last layout and compares them on each Refresh. When
 * something differs, Read takes a new snapshot from the object up to its canvas and LayOut works
 * back down through it. Chains too long for the snapshot are never taken as unchanged and go
 * through ObjectLayout every time.
 */
#include "Platform/UI/CachedLayout.h"

#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

namespace {
Vec2 ScreenSize() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Vec2(e->GetInput().ScreenWidth(), e->GetInput().ScreenHeight()) : Vec2(1280, 720);
}
} // namespace

bool CachedLayout::Same(const GameObject& o) const {
    // The pose version also covers the ancestors, as MarkDirty bumps every transform below a
    // change.
    if (&o != object || deep || o.transform().TreeVersion() != tree || o.transform().Version() != pose ||
        ScreenSize() != screen)
        return false;
    if (canvas && (canvas->Size() != canvasSize || canvas->ScaleFactor() != scale)) return false;
    for (int i = 0; i < count; ++i) {
        const Level& l = levels[i];
        if (!l.Rect) continue;
        // These fields are public and can be written without moving any version, so they are
        // compared by value.
        if (!l.Rect->IsAlive() || l.Rect->AnchorMin != l.AnchorMin || l.Rect->AnchorMax != l.AnchorMax ||
            l.Rect->Pivot != l.Pivot || l.Rect->AnchoredPosition != l.AnchoredPosition ||
            l.Rect->SizeDelta != l.SizeDelta)
            return false;
    }
    return true;
}

void CachedLayout::Read(const GameObject& o) {
    object = &o;
    tree = o.transform().TreeVersion();
    pose = o.transform().Version();
    screen = ScreenSize();
    canvas = nullptr;
    count = 0;
    deep = false;
    // As ObjectLayout walks: up to the canvas, whose own object is laid out by the canvas.
    for (const Transform* t = &o.transform(); t; t = t->Parent()) {
        // Without a canvas above, the walk ends past the root with `canvas` null, and LayOut
        // starts from the screen.
        if ((canvas = t->Owner()->GetComponent<Canvas>())) break;
        // Tested after the canvas, so a canvas directly above 16 stored levels still fits.
        if (count == MaxLevels) {
            deep = true;
            break;
        }
        const RectTransform* rt = t->Owner()->GetComponent<RectTransform>();
        levels[count++] =
            rt ? Level{rt, t, rt->AnchorMin, rt->AnchorMax, rt->Pivot, rt->AnchoredPosition, rt->SizeDelta}
               : Level{nullptr, t, {}, {}, {}, {}, {}};
    }
    if (canvas) {
        canvasSize = canvas->Size();
        scale = canvas->ScaleFactor();
    }
}

void CachedLayout::LayOut() {
    if (canvas) {
        RectTransform::CanvasLayout(*canvas, rect, toScreen);
    } else {
        rect = {{0, 0}, screen};
        toScreen = UIMatrix(1.0f);
    }
    // Levels are stored from the object upwards, so counting down handles parents first: with an
    // object at 0 and its panel at 1, the panel's rectangle is ready when the object needs it.
    for (int i = count - 1; i >= 0; --i) {
        UIRect r;
        UIMatrix m;
        RectTransform::ChildLayout(levels[i].Rect, *levels[i].At, rect, toScreen, r, m);
        rect = r;
        toScreen = m;
    }
}

bool CachedLayout::Refresh(const GameObject& o) {
    if (Same(o)) return false;
    Read(o);
    if (deep)
        RectTransform::ObjectLayout(o, rect, toScreen);
    else
        LayOut();
    return true;
}
