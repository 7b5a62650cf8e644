/*
 * Reports the screen size and safe area from the current engine's input, or 1280 by 720 when there
 * is no engine. The refresh rate is kept here, apart from any engine.
 */
#include "Platform/Render/Display.h"

#include "Platform/Engine.h"

namespace {
int refreshRate = 60;
}

int Display::RefreshRate() {
    return refreshRate;
}
void Display::SetRefreshRate(int hertz) {
    refreshRate = hertz > 0 ? hertz : 60;
}

int Display::Width() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetInput().ScreenWidth() : 1280;
}
int Display::Height() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetInput().ScreenHeight() : 720;
}
ScreenRect Display::SafeArea() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetInput().SafeArea() : ScreenRect{0, 0, 1280, 720};
}
