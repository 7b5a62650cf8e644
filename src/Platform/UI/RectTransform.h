#pragma once
// The layout of a screen UI element inside its parent's rectangle, in canvas units:
//   the anchors pick a point or an area of the parent (0..1 on each axis); the pivot is the point of
//   this element (0..1) that sits at AnchoredPosition from the anchor point; the size is the anchor
//   area's size plus SizeDelta.
// The object's Transform adds a uniform-or-not scale (x, y) and a turn about the screen normal
// (rotation about z; positive is counter-clockwise). Screen positions are pixels from the bottom left.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/InputSystem.h"
#include "Platform/Math.h"
#include "Platform/UI/UIRect.h"

class Canvas;

class RectTransform : public Component {
public:
    Vec2 AnchorMin{0.5f, 0.5f};
    Vec2 AnchorMax{0.5f, 0.5f};
    Vec2 Pivot{0.5f, 0.5f};
    Vec2 AnchoredPosition{0, 0};
    Vec2 SizeDelta{100, 100};

    // Stretch over the whole parent.
    void Stretch();
    // Keeps the anchors and sets the size.
    void SetSize(const Vec2& size);

    // The rectangle in local space: the pivot is at (0, 0).
    UIRect Rect() const;
    Vec2 Size() const { return Rect().Size; }
    UIMatrix LocalToScreen() const;
    // Bottom-left, top-left, top-right, bottom-right in screen pixels.
    void GetScreenCorners(Vec2 corners[4]) const;
    ScreenRect GetScreenRect() const; // the axis-aligned box around the corners
    bool ContainsScreenPoint(const Vec2& pixels) const;
    // False if the element is scaled to nothing.
    bool ScreenPointToLocal(const Vec2& pixels, Vec2& local) const;
    Canvas* GetCanvas() const; // the nearest canvas at or above this object

    // --- layout, shared with the walker that draws and hit-tests the UI ---
    // Rectangle and local-to-screen map of the canvas's root object.
    static void CanvasLayout(const Canvas& canvas, UIRect& rect, UIMatrix& toScreen);
    // The same for `child` given its parent's; an object without a RectTransform takes the parent's.
    static void ChildLayout(const GameObject& child, const UIRect& parentRect, const UIMatrix& parentToScreen,
                            UIRect& rect, UIMatrix& toScreen);
    // The same with the child's RectTransform (or null) already found.
    static void ChildLayout(const RectTransform* rt, const Transform& child, const UIRect& parentRect,
                            const UIMatrix& parentToScreen, UIRect& rect, UIMatrix& toScreen);
    // Any object's, from its canvas down (the whole screen at one unit per pixel outside a canvas).
    static void ObjectLayout(const GameObject& object, UIRect& rect, UIMatrix& toScreen);

    static void Fields(FieldList<RectTransform>& f);

private:
    void Layout(UIRect& rect, UIMatrix& toScreen) const;
};
