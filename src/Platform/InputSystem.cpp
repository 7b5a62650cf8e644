/*
 * Collects raw input between frames and releases it in one step, so game code sees a steady
 * picture for the whole frame. The feeding methods update the held state at once and queue events
 * and key presses. BeginFrame then turns the queues into this frame's input, shows it to the tap
 * and passes the pointer events to the router. Pointer, key, stick and screen size feeds are
 * dropped while live input is muted.
 */
#include "Platform/InputSystem.h"

#include <algorithm>

InputSystem::InputSystem() {
    queue.reserve(64);
    delivering.reserve(64);
}

// Adds a released pointer at the origin for an id not seen before. The reference points into a
// vector, so it holds only until another new id is added.
InputSystem::PointerState& InputSystem::State(int pointerId) {
    for (auto& [id, s] : pointers)
        if (id == pointerId) return s;
    pointers.emplace_back(pointerId, PointerState{});
    return pointers.back().second;
}

void InputSystem::PointerPressed(int pointerId, Vec2 position, int button) {
    if (liveMuted) return;
    PointerState& s = State(pointerId);
    s.Held = true;
    s.Last = s.Press = position;
    s.Button = button;
    pointerPosition = position;
    queue.push_back({PointerPhase::Down, pointerId, button, position, {0, 0}, position});
}

void InputSystem::PointerMoved(int pointerId, Vec2 position) {
    if (liveMuted) return;
    PointerState& s = State(pointerId);
    Vec2 delta = position - s.Last;
    pointerPosition = position;
    // A move that goes nowhere queues nothing, so queued moves have a non-zero delta.
    if (delta == Vec2{0, 0}) return;
    s.Last = position;
    // A hovering pointer has no press to refer to, so its own position stands in.
    queue.push_back({PointerPhase::Move, pointerId, s.Button, position, delta, s.Held ? s.Press : position});
}

void InputSystem::PointerReleased(int pointerId, Vec2 position) {
    if (liveMuted) return;
    PointerState& s = State(pointerId);
    // Queues the last stretch as a move while the pointer is still held, because the Up event
    // carries no delta. The id is already known here, so the call adds no state and `s` stays
    // valid.
    if (position != s.Last) PointerMoved(pointerId, position);
    s.Held = false;
    queue.push_back({PointerPhase::Up, pointerId, s.Button, position, {0, 0}, s.Press});
}

void InputSystem::KeyPressed(int key) {
    if (liveMuted) return;
    if (tap) keyJournal.emplace_back(key, true);
    keysDownQueued.push_back(key);
    // A repeated press counts as a new key down but is held only once. A release leaves the queued
    // press alone, so a key tapped between two frames still shows in GetKeyDown.
    if (std::find(keysHeld.begin(), keysHeld.end(), key) == keysHeld.end()) keysHeld.push_back(key);
}

void InputSystem::KeyReleased(int key) {
    if (liveMuted) return;
    if (tap) keyJournal.emplace_back(key, false);
    keysHeld.erase(std::remove(keysHeld.begin(), keysHeld.end(), key), keysHeld.end());
}

void InputSystem::Scrolled(float notches) {
    scrollQueued += notches;
}

void InputSystem::StickMoved(Vec2 s) {
    // A playback's pointer events already hold what the stick did: a live stick must not add to them.
    if (liveMuted) return;
    stick = s;
}

void InputSystem::SetScreenSize(int w, int h) {
    if (liveMuted) return;
    width = w;
    height = h;
    // The safe area follows the full screen until SetSafeArea has set one.
    if (!safeAreaSet) safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

void InputSystem::SetSafeArea(ScreenRect area) {
    safeArea = area;
    safeAreaSet = true;
}

void InputSystem::ScriptDrag(int pointerId, Vec2 from, Vec2 to, int steps) {
    PointerPressed(pointerId, from);
    // From x 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100; with 0 steps only the press
    // remains.
    for (int i = 1; i <= steps; ++i)
        PointerMoved(pointerId, from + (to - from) * (static_cast<float>(i) / steps));
}

void InputSystem::ScriptTap(int pointerId, Vec2 at) {
    PointerPressed(pointerId, at);
    PointerReleased(pointerId, at);
}

bool InputSystem::PointerHeld(int pointerId) const {
    for (auto& [id, s] : pointers)
        if (id == pointerId) return s.Held;
    return false;
}

bool InputSystem::GetKeyDown(int key) const {
    return std::find(keysDownThisFrame.begin(), keysDownThisFrame.end(), key) != keysDownThisFrame.end();
}

bool InputSystem::GetKey(int key) const {
    return std::find(keysHeld.begin(), keysHeld.end(), key) != keysHeld.end();
}

void InputSystem::BeginFrame() {
    keysDownThisFrame.swap(keysDownQueued);
    keysDownQueued.clear();
    scrollThisFrame = scrollQueued;
    scrollQueued = 0;
    // Events that the router feeds back in land in the emptied queue and wait for the next frame,
    // so the loops below never walk a growing vector.
    delivering.swap(queue);
    queue.clear();
    // The tap gets the keys first, then the pointer events, all before the router acts on any of
    // them.
    if (tap) {
        for (auto [key, down] : keyJournal)
            tap->KeyConsumed(key, down);
        for (const PointerEvent& e : delivering)
            tap->PointerConsumed(e, width, height);
    }
    keyJournal.clear();
    if (router)
        for (const PointerEvent& e : delivering)
            router(e);
    delivering.clear();
}

std::string KeyName(int key) {
    switch (key) {
    case Keys::Escape:
        return "Escape";
    case Keys::Return:
        return "Return";
    case Keys::Space:
        return "Space";
    case Keys::Backspace:
        return "Backspace";
    case Keys::Tab:
        return "Tab";
    case Keys::Left:
        return "Left";
    case Keys::Right:
        return "Right";
    case Keys::Up:
        return "Up";
    case Keys::Down:
        return "Down";
    case Keys::Alt:
        return "Alt";
    case Keys::PadA:
        return "PadA";
    case Keys::PadB:
        return "PadB";
    case Keys::PadX:
        return "PadX";
    case Keys::PadY:
        return "PadY";
    case Keys::PadStart:
        return "PadStart";
    case Keys::PadBack:
        return "PadBack";
    case Keys::PadLeftShoulder:
        return "PadLeftShoulder";
    case Keys::PadRightShoulder:
        return "PadRightShoulder";
    case Keys::PadUp:
        return "PadDpUp";
    case Keys::PadDown:
        return "PadDpDown";
    case Keys::PadLeft:
        return "PadDpLeft";
    case Keys::PadRight:
        return "PadDpRight";
    default:
        break;
    }
    // F11 is 0x100b, and 0x100b - 0x1001 + 1 gives 11.
    if (key >= Keys::F1 && key <= Keys::F12) return "F" + std::to_string(key - Keys::F1 + 1);
    if (key > 32 && key < 127) {
        const char c = static_cast<char>(key);
        // Letter codes are lower case but names are upper case: 'p' gives "P", while '1' stays
        // "1".
        return std::string(1, c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return "";
}
