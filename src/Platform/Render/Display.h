#pragma once
// The screen the game shows on: refresh rate (set by the front end; headless reports 60 Hz), size
// and safe area (from the engine's input, which the front end keeps up to date).
#include "Platform/InputSystem.h"

class Display {
public:
    static int RefreshRate();
    static void SetRefreshRate(int hertz); // front ends only; values <= 0 mean 60
    static int Width();
    static int Height();
    static ScreenRect SafeArea();
};
