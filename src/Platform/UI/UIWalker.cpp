/*
 * Walks the object trees of the canvases, passing rectangle, matrix and group state from parent to
 * child. Collect lists the graphics in order and then applies the tints of the controls it met.
 * HitTest goes through the same order backwards and stops at the first hit, so the element listed
 * last wins. Both refill the shared canvas list before they use it.
 */
#include "Platform/UI/UIWalker.h"

#include "Platform/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UIState.h"

#include <cmath>

void UIWalker::Collect(std::vector<UIElement>& out) {
    out.clear();
    selectables.clear();
    Canvas::DrawOrder(canvases);
    for (Canvas* c : canvases) {
        UIRect rect;
        UIMatrix m;
        RectTransform::CanvasLayout(*c, rect, m);
        Walk(*c->gameObject(), rect, m, UIState{}, out);
    }
    // Controls tint their target graphic wherever it sits in the tree.
    for (Selectable* s : selectables) {
        Graphic* target = s->Target();
        if (!target) continue;
        // A target that is disabled or in an inactive branch is not in the list, and then nothing
        // is tinted. If two controls share a target, the one met later sets the tint.
        for (UIElement& e : out)
            if (e.Source == target) e.Tint = s->CurrentTint();
    }
}

// The state is passed by value, so a group affects its own object and those below it but not its
// siblings.
void UIWalker::Walk(const GameObject& o, const UIRect& rect, const UIMatrix& toScreen, UIState state,
                    std::vector<UIElement>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>()) state.Enter(*g);
    // An object's own graphics are listed before its children's, which places the children over
    // them.
    for (auto& c : o.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            UIElement e;
            e.Source = g;
            e.Rect = rect;
            e.ToScreen = toScreen;
            e.Alpha = state.Alpha;
            e.CatchesTouches = g->RaycastTarget && state.BlocksTouches;
            out.push_back(e);
        } else if (auto* s = dynamic_cast<Selectable*>(c.get())) {
            selectables.push_back(s);
        }
    }
    for (const Transform* t : o.transform().Children()) {
        const GameObject& child = *t->Owner();
        // ActiveSelf is enough here, as the parent was found active on entry.
        if (!child.ActiveSelf() || !child.IsAlive()) continue;
        UIRect r;
        UIMatrix m;
        RectTransform::ChildLayout(child, rect, toScreen, r, m);
        Walk(child, r, m, state, out);
    }
}

bool UIWalker::Covers(const UIRect& rect, const UIMatrix& toScreen, const Vec2& pixels) {
    // An element scaled to nothing has no inverse map and covers no point.
    if (std::fabs(glm::determinant(toScreen)) < 1e-12f) return false;
    // The point is taken into local space, where the rectangle is upright even if the element is
    // turned. Under a plain scale of 2, pixel (100, 40) is tested as (50, 20).
    const Vec2 local = Vec2(glm::inverse(toScreen) * glm::vec3(pixels, 1.0f));
    return rect.Contains(local);
}

GameObject* UIWalker::HitTest(const Vec2& pixels) {
    Canvas::DrawOrder(canvases);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        UIRect rect;
        UIMatrix m;
        RectTransform::CanvasLayout(**it, rect, m);
        if (GameObject* hit = HitWalk(*(*it)->gameObject(), rect, m, UIState{}, pixels)) return hit;
    }
    return nullptr;
}

// Walk's order backwards: the children from the last, each before the object's own graphics.
GameObject* UIWalker::HitWalk(const GameObject& o, const UIRect& rect, const UIMatrix& toScreen,
                              UIState state, const Vec2& pixels) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (const CanvasGroup* g = o.GetComponent<CanvasGroup>()) state.Enter(*g);
    const auto& children = o.transform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const GameObject& child = *(*it)->Owner();
        if (!child.ActiveSelf() || !child.IsAlive()) continue;
        UIRect r;
        UIMatrix m;
        RectTransform::ChildLayout(child, rect, toScreen, r, m);
        // The parent's rectangle is not tested first, so a child that sticks out of it can still
        // be hit.
        if (GameObject* hit = HitWalk(child, r, m, state, pixels)) return hit;
    }
    // This has to wait until the children are done: a group further down that ignores its parents
    // can let touches through again.
    if (!state.BlocksTouches) return nullptr;
    // Every graphic of an object shares its rectangle: one that catches touches is enough.
    for (auto& c : o.Components()) {
        if (!c->IsAlive() || !c->Enabled()) continue;
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->RaycastTarget)
            return Covers(rect, toScreen, pixels) ? g->gameObject() : nullptr;
    }
    return nullptr;
}
