#pragma once
// The window the desktop tests draw into: hidden (offscreen), exactly the size asked for, without
// vsync or sound. Null, with `why`, where no OpenGL can be had.
#include "Platform/Desktop/DesktopFrontEnd.h"

#include <memory>
#include <string>

inline std::unique_ptr<FrontEnd> OpenHiddenWindow(int width, int height, std::string& why) {
    DesktopOptions o;
    o.Width = width;
    o.Height = height;
    o.Hidden = true;
    o.VSync = false;
    o.Sound = false;
    return CreateDesktopFrontEnd(o, &why);
}
