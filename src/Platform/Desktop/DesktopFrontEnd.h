#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 picture of the scene and its screen UI,
// sound through SDL2_mixer, and mouse, touch and keys fed into the engine's input.
//
//   Engine engine;                                   // first, so the window can size its input
//   std::string why;
//   auto fe = CreateDesktopFrontEnd(options, &why);
//   if (!fe) { print why; suggest --headless; exit 2 }
//   engine.SetFrontEnd(std::move(fe));
#include "Platform/FrontEnd.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DesktopOptions {
    int Width = 1280;
    int Height = 720;
    bool Fullscreen = false; // the desktop's resolution, no mode change
    // Open where the window was last closed (size and place kept in the platform's preferences),
    // unless that place is on no display; otherwise centred at Width x Height. Visible windows only.
    bool RememberPlace = false;
    std::string Title = "kickrange";
    bool VSync = true;
    bool Hidden = false; // no visible window (screenshots, benchmarks); frames are still drawn
    // While the 3D scene stands still its picture is kept and only the UI drawn over it; while the UI
    // stands still too, nothing is drawn (the window keeps what it shows). Off: every frame is drawn
    // whole (benchmarks of the drawing). The web page always draws whole frames.
    bool KeepStillPicture = true;
    // A figure that only idles (breathes) in an otherwise still scene is drawn again at most this
    // many times a second (0: every frame): the slow motion looks the same at half the frames.
    double IdleFrameRate = 30;
    bool Sound = true;
};

// Null when no window can be opened (no display, no OpenGL 3.3); `whyNot` then holds one line
// saying why (or, when null, the reason is logged as an error).
std::unique_ptr<FrontEnd> CreateDesktopFrontEnd(const DesktopOptions& options, std::string* whyNot = nullptr);

// Writes the last frame of the open desktop front end as a PNG. False (and an error logged) when
// there is no window, no frame yet, or the file cannot be written.
bool SaveScreenshot(const std::string& pngPath);

// What the open desktop front end drew in its last frame. The counts are of the 3D picture on the
// screen: drawn in that frame or, while the scene stands still, in the frame that drew it. False
// (and `out` zeroed) without a window.
struct DesktopFrameStats {
    int DrawCalls = 0;
    int Triangles = 0;
    int ShadowCasters = 0;
    int ShadowMapPixels = 0;     // 0 when the frame drew no shadow map
    int ShadowKind = 0;          // how receivers were shaded: 0 no shadows, 1 hard, 2 soft
    bool ShadowMapDrawn = false; // false when the map of an earlier frame was shown again
    // 3D pixels drawn: the whole picture, a breathing figure's rectangle of the kept picture of a
    // still scene, or none when that picture was shown as it was.
    int ScenePixelsDrawn = 0;
    bool Presented = false; // false when nothing changed and the window kept its picture
};
bool LastDesktopFrame(DesktopFrameStats& out);

// "1280x720" to numbers; false unless both are whole numbers from 64 to 16384.
bool ParseWindowSize(std::string_view text, int& width, int& height);

// Extra ImGui drawing each frame, after the screen UI (the debug console's windows). Empty removes it.
void SetDesktopOverlay(std::function<void()> drawImGui);

// Where a window opens. `displays` are the displays' usable areas (without panels and docks), the
// first the primary one. A remembered place is kept when its centre lies on a display, shrunk to fit
// it; otherwise the asked size, scaled down keeping its shape to at most 90 % of the primary
// display's usable area, is centred on it. Without displays the asked size is centred at (0, 0).
struct WindowPlace {
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool operator==(const WindowPlace&) const = default;
};
WindowPlace PlaceWindow(int width, int height, const WindowPlace* remembered,
                        const std::vector<WindowPlace>& displays);
constexpr float WindowShareOfDisplay = 0.9f;

// The open window's size in screen coordinates (what the player sees); false without a window.
bool DesktopWindowSize(int& width, int& height);
