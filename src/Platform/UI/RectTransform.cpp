/*
 * Turns anchors, pivot, position and size into a rectangle around the element's own pivot and a
 * matrix from there to screen pixels. ChildLayout does one step from parent to child, and
 * ObjectLayout chains such steps from the canvas down to an object. The instance queries for
 * corners, hits and conversions go through Layout to ObjectLayout, which keeps no result: a
 * changed anchor or transform shows at once, but several queries in a row repeat the whole climb.
 */
#include "Platform/UI/RectTransform.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/UI/Canvas.h"

#include <vector>

KR_COMPONENT(RectTransform);

void RectTransform::Fields(FieldList<RectTransform>& f) {
    f.Add("AnchorMin", &RectTransform::AnchorMin)
        .Add("AnchorMax", &RectTransform::AnchorMax)
        .Add("Pivot", &RectTransform::Pivot)
        .Add("AnchoredPosition", &RectTransform::AnchoredPosition)
        .Add("SizeDelta", &RectTransform::SizeDelta);
}

void RectTransform::Stretch() {
    AnchorMin = {0, 0};
    AnchorMax = {1, 1};
    AnchoredPosition = {0, 0};
    SizeDelta = {0, 0};
}

namespace {
UIMatrix Translate(const Vec2& t) {
    UIMatrix m(1.0f);
    m[2] = glm::vec3(t, 1.0f);
    return m;
}
UIMatrix ScaleRotate(const Transform& t) {
    // The turn about the screen normal, from where the local x axis ends up.
    Vec3 x = t.LocalRotation() * Vectors::Right;
    // Only the x and y of the turned axis count, so a tilt out of the screen plane does not shear
    // the element.
    float angle = std::atan2(x.y, x.x);
    float c = std::cos(angle), s = std::sin(angle);
    Vec3 sc = t.LocalScale();
    UIMatrix m(1.0f);
    // The columns are the turned axes times their scale, so scaling runs along the element's own
    // axes, before the turn.
    m[0] = glm::vec3(c * sc.x, s * sc.x, 0);
    m[1] = glm::vec3(-s * sc.y, c * sc.y, 0);
    return m;
}
Vec2 Apply(const UIMatrix& m, const Vec2& p) {
    return Vec2(m * glm::vec3(p, 1.0f));
}
} // namespace

void RectTransform::CanvasLayout(const Canvas& canvas, UIRect& rect, UIMatrix& toScreen) {
    float sf = canvas.ScaleFactor();
    rect = {{0, 0}, canvas.Size()};
    toScreen = UIMatrix(1.0f);
    toScreen[0][0] = sf;
    toScreen[1][1] = sf;
}

void RectTransform::ChildLayout(const GameObject& child, const UIRect& parentRect,
                                const UIMatrix& parentToScreen, UIRect& rect, UIMatrix& toScreen) {
    ChildLayout(child.GetComponent<RectTransform>(), child.transform(), parentRect, parentToScreen, rect,
                toScreen);
}

void RectTransform::ChildLayout(const RectTransform* rt, const Transform& child, const UIRect& parentRect,
                                const UIMatrix& parentToScreen, UIRect& rect, UIMatrix& toScreen) {
    if (!rt) {
        rect = parentRect;
        toScreen = parentToScreen;
        return;
    }
    Vec2 aMin = parentRect.Min + rt->AnchorMin * parentRect.Size;
    Vec2 aMax = parentRect.Min + rt->AnchorMax * parentRect.Size;
    // With a parent from -100 to 100, anchors 0 and 1, pivot 0.5, AnchoredPosition 0 and SizeDelta
    // -20, the size is 180, the pivot lands at 0 and the rectangle starts at -90.
    Vec2 size = aMax - aMin + rt->SizeDelta;
    Vec2 pivotAt = aMin + (aMax - aMin) * rt->Pivot + rt->AnchoredPosition;
    rect = {-rt->Pivot * size, size};
    // Read right to left: scale and turn about the pivot, move the pivot to its place in the
    // parent, then apply the parent's map. Turning after the move would swing the element around
    // the parent's origin.
    toScreen = parentToScreen * Translate(pivotAt) * ScaleRotate(child);
}

void RectTransform::ObjectLayout(const GameObject& object, UIRect& rect, UIMatrix& toScreen) {
    // Walk up to the canvas, then lay out downwards.
    const GameObject* chain[64];
    int n = 0;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &object.transform(); t && n < 64; t = t->Parent()) {
        // The canvas's own object stays out of the chain, since CanvasLayout gives its rectangle;
        // asking for that object itself leaves the chain empty.
        if ((canvas = t->Owner()->GetComponent<Canvas>())) break;
        chain[n++] = t->Owner();
    }
    if (canvas) {
        CanvasLayout(*canvas, rect, toScreen);
    } else {
        // Not under a canvas: lay out against the whole screen at one unit per pixel.
        Engine* e = Engine::CurrentOrNull();
        rect = {{0, 0},
                e ? Vec2(e->GetInput().ScreenWidth(), e->GetInput().ScreenHeight()) : Vec2(1280, 720)};
        toScreen = UIMatrix(1.0f);
    }
    for (int i = n - 1; i >= 0; --i) {
        UIRect r;
        UIMatrix m;
        ChildLayout(*chain[i], rect, toScreen, r, m);
        rect = r;
        toScreen = m;
    }
}

void RectTransform::Layout(UIRect& rect, UIMatrix& toScreen) const {
    ObjectLayout(*gameObject(), rect, toScreen);
}

UIRect RectTransform::Rect() const {
    UIRect r;
    UIMatrix m;
    Layout(r, m);
    return r;
}

UIMatrix RectTransform::LocalToScreen() const {
    UIRect r;
    UIMatrix m;
    Layout(r, m);
    return m;
}

void RectTransform::SetSize(const Vec2& size) {
    UIRect parent;
    UIMatrix m;
    if (Transform* p = transform()->Parent()) {
        ObjectLayout(*p->Owner(), parent, m);
    } else {
        Engine* e = Engine::CurrentOrNull();
        parent = {{0, 0},
                  e ? Vec2(e->GetInput().ScreenWidth(), e->GetInput().ScreenHeight()) : Vec2(1280, 720)};
    }
    // Solves ChildLayout's size formula for SizeDelta: on a parent 400 wide, anchors 0 and 1 and a
    // wanted 300 give -100. With both anchors at one point it is the size itself. A later resize
    // of the parent still changes a stretched element.
    SizeDelta = size - (AnchorMax - AnchorMin) * parent.Size;
}

void RectTransform::GetScreenCorners(Vec2 corners[4]) const {
    UIRect r;
    UIMatrix m;
    Layout(r, m);
    corners[0] = Apply(m, r.Min);
    corners[1] = Apply(m, {r.Min.x, r.Max().y});
    corners[2] = Apply(m, r.Max());
    corners[3] = Apply(m, {r.Max().x, r.Min.y});
}

ScreenRect RectTransform::GetScreenRect() const {
    Vec2 c[4];
    GetScreenCorners(c);
    Vec2 mn = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    Vec2 mx = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

bool RectTransform::ScreenPointToLocal(const Vec2& pixels, Vec2& local) const {
    UIRect r;
    UIMatrix m;
    Layout(r, m);
    // A zero scale anywhere up the chain leaves the matrix without an inverse; local then stays
    // unwritten.
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
    local = Apply(glm::inverse(m), pixels);
    return true;
}

bool RectTransform::ContainsScreenPoint(const Vec2& pixels) const {
    UIRect r;
    UIMatrix m;
    Layout(r, m);
    if (std::fabs(glm::determinant(m)) < 1e-12f) return false;
    return r.Contains(Apply(glm::inverse(m), pixels));
}

Canvas* RectTransform::GetCanvas() const {
    return GetComponentInParent<Canvas>();
}
