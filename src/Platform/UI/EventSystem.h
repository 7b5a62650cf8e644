#pragma once
// Routes the engine's pointer events: a press goes to the topmost screen UI element that catches
// touches (active, enabled graphic with RaycastTarget, every canvas group above it blocking), and
// from there to the first enabled IPointerHandler on that element or above it. A press that no
// element catches goes to the fallback handlers the game registered. The handler that took a press
// gets that pointer's drags and its release; a release over the same handler is also a click.
// Headless and desktop route the same way, so tests can drag and tap.
#include "Platform/InputSystem.h"
#include "Platform/Object.h"
#include "Platform/UI/UIWalker.h"

#include <cstdint>
#include <functional>
#include <vector>

class Engine;
class Component;
class GameObject;
class IPointerHandler;

class EventSystem {
public:
    // The running engine's event system; the first call installs it as the input's router.
    static EventSystem& Get();
    static EventSystem* CurrentOrNull();

    void Route(const PointerEvent& e);

    // The object of the topmost element catching touches at the point, or null.
    GameObject* HitTest(const Vec2& pixels);
    bool IsPointerOverUI(const Vec2& pixels) { return HitTest(pixels) != nullptr; }
    // The object whose handler holds the pointer; null when none does (or the fallbacks have it).
    GameObject* PressedObject(int pointerId) const;
    // A press of this pointer arrived during the current frame, whoever took it.
    bool PointerWentDown(int pointerId) const;

    // `handler` must implement IPointerHandler; it is dropped when destroyed.
    void AddFallbackHandler(Component& handler);
    void RemoveFallbackHandler(Component& handler);

    // The handler that would take a press on `hit`: the first enabled one on it or above it.
    static Component* HandlerFor(GameObject* hit);

    // Told of every press that lands on a UI element, whoever pressed: the element is the object of
    // the handler that takes the press, else the element hit (a blocker).
    using PressListener = std::function<void(GameObject& element)>;
    int AddPressListener(PressListener listener);
    void RemovePressListener(int id);

private:
    struct Press {
        int PointerId = 0;
        Handle<Component> Handler; // null: the press was blocked by an element without a handler
        bool Fallback = false;
    };
    Press* FindPress(int pointerId);
    template <class F> void Deliver(Component* c, const char* what, F&& f);

    Engine* engine = nullptr;
    UIWalker walker;
    std::vector<Press> presses;
    std::vector<Handle<Component>> fallbacks;
    std::vector<std::pair<int, PressListener>> pressListeners;
    int lastListenerId = 0;
    std::vector<std::pair<int, uint64_t>> downFrames; // pointer id, frame of its last press
};
