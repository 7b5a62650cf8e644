#pragma once
// What the canvas groups at and above an element say about it: how opaque it is, whether it may
// catch touches and whether its controls react.
class GameObject;
class CanvasGroup;

struct UIState {
    float Alpha = 1.0f;
    bool BlocksTouches = true;
    bool Interactable = true;

    // Going down the tree: fold in the group of the next object.
    void Enter(const CanvasGroup& group);
    // Looking up from one object to its canvas.
    static UIState Of(const GameObject& object);
};
