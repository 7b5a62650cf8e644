#pragma once
#include "Platform/UI/UIRect.h"

#include <cstdint>

class Canvas;
class GameObject;
class RectTransform;
class Transform;

// One object's layout (its rectangle and local-to-screen map), worked out again only when something
// it depends on changed: the tree it sits in (objects and components coming, going, moving), the
// poses at and above it, the RectTransform fields from it up to its canvas, the canvas's size and
// scale, and the screen. For a panel that needs its rectangle every frame.
class CachedLayout {
public:
    // True when it was worked out anew.
    bool Refresh(const GameObject& object);
    const UIRect& Rect() const { return rect; }
    const UIMatrix& ToScreen() const { return toScreen; }

private:
    struct Level {
        const RectTransform* Rect; // null: the object has none and takes its parent's layout
        const Transform* At;
        Vec2 AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta;
    };
    static constexpr int MaxLevels = 16; // deeper ones are laid out every time
    bool Same(const GameObject& object) const;
    void Read(const GameObject& object);
    void LayOut();

    const GameObject* object = nullptr;
    uint64_t tree = 0;
    unsigned pose = 0;
    const Canvas* canvas = nullptr;
    Vec2 canvasSize{0, 0}, screen{0, 0};
    float scale = 0;
    Level levels[MaxLevels]; // from the object upwards
    int count = 0;
    bool deep = false;
    UIRect rect;
    UIMatrix toScreen{1.0f};
};
