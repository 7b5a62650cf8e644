#pragma once
// Pointer (mouse or touch) and keyboard input of the current frame. The front end (or a test) feeds
// raw presses, moves and releases; at the start of the frame's input step the engine hands each one,
// in order, to the pointer router (the screen UI, which passes on what it does not block).
#include "Platform/Math.h"

#include <functional>
#include <string>
#include <vector>

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase Phase = PointerPhase::Down;
    int PointerId = 0;        // 0 for the mouse, the finger index for touches
    int Button = 0;           // 0 primary
    Vec2 Position{0, 0};      // pixels from the bottom left
    Vec2 Delta{0, 0};         // movement since the last event of this pointer
    Vec2 PressPosition{0, 0}; // where this pointer went down
};

// Key codes: printable keys are their lower-case character.
namespace Keys {
constexpr int Escape = 27, Space = ' ', Return = '\r', Backspace = 8, Tab = '\t', Backquote = '`';
constexpr int F1 = 0x1001, F2 = 0x1002, F3 = 0x1003, F4 = 0x1004, F5 = 0x1005, F6 = 0x1006;
constexpr int F7 = 0x1007, F8 = 0x1008, F9 = 0x1009, F10 = 0x100a, F11 = 0x100b, F12 = 0x100c;
constexpr int Left = 0x1101, Right = 0x1102, Up = 0x1103, Down = 0x1104, Plus = '+', Minus = '-';
constexpr int Alt = 0x1110; // either Alt key, as a modifier
// A game controller's buttons come in as keys of their own.
constexpr int PadA = 0x1201, PadB = 0x1202, PadX = 0x1203, PadY = 0x1204, PadStart = 0x1205, PadBack = 0x1206;
constexpr int PadLeftShoulder = 0x1207, PadRightShoulder = 0x1208;
constexpr int PadUp = 0x1209, PadDown = 0x120a, PadLeft = 0x120b, PadRight = 0x120c;
} // namespace Keys

// Sees every pointer event and key as a frame consumes it (the replay recorder).
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void PointerConsumed(const PointerEvent& e, int screenWidth, int screenHeight) = 0;
    virtual void KeyConsumed(int key, bool down) = 0;
};
// SDL's name of a key ("Escape", "Return", "F11", "P", "1"); controller buttons as "PadA",
// "PadStart", "PadDpUp". Empty for codes that name no key.
std::string KeyName(int key);

struct ScreenRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(const Vec2& p) const { return p.x >= X && p.y >= Y && p.x < X + Width && p.y < Y + Height; }
};

class InputSystem {
public:
    InputSystem();

    // --- fed by the front end or by tests (scripted input) ---
    void PointerPressed(int pointerId, Vec2 position, int button = 0);
    void PointerMoved(int pointerId, Vec2 position);
    void PointerReleased(int pointerId, Vec2 position);
    void KeyPressed(int key);
    void KeyReleased(int key);
    // Mouse wheel notches (positive away from the player, as SDL's y); summed over the frame.
    void Scrolled(float notches);
    // A controller's left stick, each axis from -1 to 1 (x right, y up); held until it changes.
    void StickMoved(Vec2 stick);
    void SetScreenSize(int width, int height);
    void SetSafeArea(ScreenRect area);

    // --- scripted helpers for headless play and tests ---
    // A press at `from`, `steps` moves spread evenly to `to`, no release.
    void ScriptDrag(int pointerId, Vec2 from, Vec2 to, int steps);
    void ScriptTap(int pointerId, Vec2 at);

    // --- read by game code ---
    int ScreenWidth() const { return width; }
    int ScreenHeight() const { return height; }
    ScreenRect SafeArea() const { return safeArea; }
    Vec2 PointerPosition() const { return pointerPosition; }
    bool PointerHeld(int pointerId = 0) const;
    bool GetKeyDown(int key) const; // pressed during this frame
    bool AnyKeyDown() const { return !keysDownThisFrame.empty(); }
    bool GetKey(int key) const;                           // held
    float ScrollDelta() const { return scrollThisFrame; } // wheel notches during this frame
    // While a menu is open over play, the keys that act on play itself (the debug speed key) are
    // held back; the menu's own keys still arrive.
    bool PlayKeysHeldBack() const { return playKeysHeldBack; }
    void HoldBackPlayKeys(bool on) { playKeysHeldBack = on; }
    Vec2 Stick() const { return stick; }

    // --- driven by the engine ---
    using Router = std::function<void(const PointerEvent&)>;
    void SetRouter(Router r) { router = std::move(r); }
    // Observers see every event after the router (debug views, the automatic player's checks).
    void BeginFrame(); // clears this frame's key presses, then delivers queued pointer events
    size_t QueuedEvents() const { return queue.size(); }

    // --- replays ---
    void SetTap(InputTap* t) { tap = t; }
    // While muted, what the front end feeds is dropped: a replay plays its own input, not the
    // watcher's mouse. The replay unmutes it around its own feed.
    void SetLiveMuted(bool muted) { liveMuted = muted; }
    bool LiveMuted() const { return liveMuted; }

private:
    struct PointerState {
        bool Held = false;
        Vec2 Last{0, 0};
        Vec2 Press{0, 0};
        int Button = 0;
    };
    PointerState& State(int pointerId);

    std::vector<PointerEvent> queue;
    std::vector<PointerEvent> delivering;
    std::vector<std::pair<int, PointerState>> pointers;
    std::vector<int> keysDownQueued, keysDownThisFrame, keysHeld;
    float scrollQueued = 0, scrollThisFrame = 0;
    Vec2 stick{0, 0};
    bool playKeysHeldBack = false;
    Router router;
    InputTap* tap = nullptr;
    bool liveMuted = false;
    std::vector<std::pair<int, bool>> keyJournal; // presses and releases since the last frame, for the tap
    Vec2 pointerPosition{0, 0};
    int width = 1280, height = 720;
    ScreenRect safeArea{0, 0, 1280, 720};
    bool safeAreaSet = false;
};
