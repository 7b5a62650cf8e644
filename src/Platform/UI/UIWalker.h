#pragma once
// Every graphic of the screen UI in draw order (back to front), laid out for the current screen:
// what the desktop draws and what the event system hit-tests, topmost first from the back.
#include "Platform/Math.h"
#include "Platform/UI/RectTransform.h"

#include <cstdint>
#include <vector>

class Component;
class Graphic;
class Selectable;
class Canvas;
class CanvasGroup;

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
    // that does. Each canvas keeps the list of its objects that carry a graphic, front first, with
    // what lies above them; it is made again only when the canvas's tree changes (objects or
    // components come, go or move), and a press looks at those objects alone, laying out only the
    // ones it reaches and what lies above them.
    GameObject* HitTest(const Vec2& pixels);
    // Whether an element laid out at `rect` by `toScreen` covers the point.
    static bool Covers(const UIRect& rect, const UIMatrix& toScreen, const Vec2& pixels);

private:
    void Walk(const GameObject& object, const UIRect& rect, const UIMatrix& toScreen, struct UIState state,
              std::vector<UIElement>& out);
    // One object of a canvas's tree, in the order Walk meets them (so parents come first), with the
    // components of the kinds the hit test reads, in component order (the first alive one counts, as
    // GetComponent finds it).
    struct HitNode {
        const GameObject* Object;
        int Parent;          // index in the same list; -1 for the canvas's own object
        uint32_t First, End; // its entries in HitTree::Parts
        bool HasGraphic;
    };
    enum class PartKind : uint8_t { Rect, Group, Graphic };
    struct HitPart {
        const Component* Part;
        PartKind Kind;
    };
    struct HitTree {
        const Canvas* Root = nullptr;
        uint64_t Version = 0;
        std::vector<HitNode> Nodes;
        std::vector<HitPart> Parts;
        // Per hit test: each node's layout, worked out when a node at or below it is reached.
        std::vector<UIRect> Rects;
        std::vector<UIMatrix> ToScreen;
        std::vector<uint32_t> LaidOut; // the hit test that laid it out
    };
    HitTree& TreeOf(const Canvas& canvas);
    void Build(HitTree& tree, const GameObject& object, int parent);
    GameObject* HitInTree(HitTree& tree, const Vec2& pixels);
    void LayOut(HitTree& tree, int node);
    std::vector<Canvas*> canvases;
    std::vector<Selectable*> selectables;
    std::vector<HitTree> hitTrees;
    std::vector<int> chain; // a node and those above it, for one hit test; keeps its room
    uint32_t hitTests = 0;
};
