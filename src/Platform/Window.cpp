/*
 * Passes window questions to the callbacks of an installed host and answers without one; the frame
 * cap is kept here and needs no host.
 */
#include "Platform/Window.h"

namespace {
Window::Host host;
int frameCap = 60;
} // namespace

int Window::FrameCapForChoice(int choice) {
    return choice >= 0 && choice < FrameCapChoices ? FrameCaps[choice] : 60;
}

bool Window::Exists() {
    return static_cast<bool>(host.SetFullscreen);
}

bool Window::IsFullscreen() {
    return host.IsFullscreen ? host.IsFullscreen() : false;
}

void Window::SetFullscreen(bool on) {
    if (host.SetFullscreen) host.SetFullscreen(on);
}

int Window::FrameCap() {
    return frameCap;
}

void Window::SetFrameCap(int fps) {
    // Negative values collapse to 0, the value for no cap.
    frameCap = fps > 0 ? fps : 0;
}

bool Window::HasRumbleDevice() {
    return host.HasRumbleDevice && host.HasRumbleDevice();
}

void Window::SetHost(Host h) {
    host = std::move(h);
}
