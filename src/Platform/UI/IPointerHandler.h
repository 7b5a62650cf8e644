#pragma once
// What a component implements to receive pointer events from the screen UI. The event system gives
// a press to the first enabled handler on the touched element or above it; that handler then gets
// the drags and the release of that pointer, and a click when the release is over it again.
#include "Platform/InputSystem.h"

class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {} // every move while pressed; Delta is the movement
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
};
