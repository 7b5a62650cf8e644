#pragma once
// Every graphic of the screen UI in draw order (back to front), laid out for the current screen:
// what the desktop draws and what the event system hit-tests, topmost first from the back.
#include "Platform/Math.h"
#include "Platform/UI/RectTransform.h"

#include <vector>

class Graphic;
class Selectable;
class Canvas;

struct UIElement {
    Graphic* Source = nullptr;
    UIRect Rect;       // local space of the element
    UIMatrix ToScreen; // local space to screen pixels
    float Alpha = 1;   // opacity of the groups above (the graphic's own colour not included)
    bool CatchesTouches = false;
    Color Tint = Color::White(); // from a control that tints this graphic
};

class UIWalker {
public:
    // Fills `out` (cleared first); reuses its storage, so a kept vector allocates nothing per frame.
    void Collect(std::vector<UIElement>& out);
    // The object of the topmost element catching touches at the point: the last one of Collect's list
    // that does, found walking from the front, so a press need not lay out what lies under it.
    GameObject* HitTest(const Vec2& pixels);
    // Whether an element laid out at `rect` by `toScreen` covers the point.
    static bool Covers(const UIRect& rect, const UIMatrix& toScreen, const Vec2& pixels);

private:
    void Walk(const GameObject& object, const UIRect& rect, const UIMatrix& toScreen, struct UIState state,
              std::vector<UIElement>& out);
    GameObject* HitWalk(const GameObject& object, const UIRect& rect, const UIMatrix& toScreen,
                        struct UIState state, const Vec2& pixels);
    std::vector<Canvas*> canvases;
    std::vector<Selectable*> selectables;
};
