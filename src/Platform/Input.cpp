/*
 * Turns raw pointer and key reports into per-frame input. Reports update the held state at once
 * and queue events; BeginFrame then publishes the key presses and sends the pointer events to the
 * router in arrival order. Held queries can therefore run ahead of what the router has seen.
 */
#include "Platform/Input.h"

#include <algorithm>

Input::Input() {
    queue.reserve(64);
    delivering.reserve(64);
}

Input::PointerState& Input::State(int pointerId) {
    for (auto& [id, s] : pointers)
        if (id == pointerId) return s;
    pointers.emplace_back(pointerId, PointerState{});
    return pointers.back().second;
}

void Input::PointerPressed(int pointerId, Vec2 position, int button) {
    PointerState& s = State(pointerId);
    s.Held = true;
    s.Last = s.Press = position;
    s.Button = button;
    pointerPosition = position;
    queue.push_back({PointerPhase::Down, pointerId, button, position, {0, 0}, position});
}

void Input::PointerMoved(int pointerId, Vec2 position) {
    PointerState& s = State(pointerId);
    Vec2 delta = position - s.Last;
    pointerPosition = position;
    // A report without movement queues nothing, though the overall pointer position is still
    // updated.
    if (delta == Vec2{0, 0}) return;
    s.Last = position;
    // A pointer that is not held has no current press, so its own position stands in for the press
    // position.
    queue.push_back({PointerPhase::Move, pointerId, s.Button, position, delta, s.Held ? s.Press : position});
}

void Input::PointerReleased(int pointerId, Vec2 position) {
    PointerState& s = State(pointerId);
    // Ending away from the last position queues a Move first. With the last at (10, 10) and a
    // release at (14, 10), the router gets a Move of (4, 0), then an Up with zero delta.
    if (position != s.Last) PointerMoved(pointerId, position);
    s.Held = false;
    queue.push_back({PointerPhase::Up, pointerId, s.Button, position, {0, 0}, s.Press});
}

void Input::KeyPressed(int key) {
    keysDownQueued.push_back(key);
    // Repeated presses each queue a key-down, but the key is held once, so one release clears it.
    if (std::find(keysHeld.begin(), keysHeld.end(), key) == keysHeld.end()) keysHeld.push_back(key);
}

void Input::KeyReleased(int key) { keysHeld.erase(std::remove(keysHeld.begin(), keysHeld.end(), key), keysHeld.end()); }

void Input::SetScreenSize(int w, int h) {
    width = w;
    height = h;
    if (!safeAreaSet) safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

void Input::SetSafeArea(ScreenRect area) {
    safeArea = area;
    safeAreaSet = true;
}

void Input::ScriptDrag(int pointerId, Vec2 from, Vec2 to, int steps) {
    PointerPressed(pointerId, from);
    // From (0, 0) to (100, 0) in 4 steps the moves land at 25, 50, 75 and 100. Zero steps leave
    // just the press.
    for (int i = 1; i <= steps; ++i) PointerMoved(pointerId, from + (to - from) * (static_cast<float>(i) / steps));
}

void Input::ScriptTap(int pointerId, Vec2 at) {
    PointerPressed(pointerId, at);
    PointerReleased(pointerId, at);
}

bool Input::PointerHeld(int pointerId) const {
    for (auto& [id, s] : pointers)
        if (id == pointerId) return s.Held;
    return false;
}

bool Input::GetKeyDown(int key) const {
    return std::find(keysDownThisFrame.begin(), keysDownThisFrame.end(), key) != keysDownThisFrame.end();
}

bool Input::GetKey(int key) const { return std::find(keysHeld.begin(), keysHeld.end(), key) != keysHeld.end(); }

void Input::BeginFrame() {
    keysDownThisFrame.swap(keysDownQueued);
    keysDownQueued.clear();
    // Swapping first means that events queued by the router during delivery wait for the next
    // call.
    delivering.swap(queue);
    queue.clear();
    if (router)
        for (const PointerEvent& e : delivering) router(e);
    delivering.clear();
}
