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

private:
    void Walk(const GameObject& object, const UIRect& rect, const UIMatrix& toScreen, struct UIState state,
              std::vector<UIElement>& out);
    std::vector<Canvas*> canvases;
    std::vector<Selectable*> selectables;
};
