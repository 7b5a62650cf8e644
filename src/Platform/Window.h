#pragma once
// The game's window as game code sees it: whether there is one, fullscreen, the frame-rate cap, the
// window's size, and whether a rumble device is plugged in. The desktop front end answers; headless
// runs and phones have no window, so fullscreen stays off and nothing is paced.
#include <functional>

class Window {
public:
    // The caps the frame-rate setting offers, by its index; 0 means no cap.
    static constexpr int FrameCaps[] = {30, 60, 120, 0};
    static constexpr int FrameCapChoices = 4;
    static int FrameCapForChoice(int choice); // out-of-range choices give the default, 60

    static bool Exists();
    static bool IsFullscreen();
    // Desktop fullscreen (no mode change); nothing without a window.
    static void SetFullscreen(bool on);
    static int FrameCap(); // frames per second, 0 = none
    static void SetFrameCap(int fps);
    static bool HasRumbleDevice();

    // --- the front end ---
    struct Host {
        std::function<void(bool)> SetFullscreen;
        std::function<bool()> IsFullscreen;
        std::function<bool()> HasRumbleDevice;
    };
    static void SetHost(Host host); // an empty host removes the window
};
