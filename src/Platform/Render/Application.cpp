/*
 * Holds the wanted frame rate, storing zero or negative requests as -1.
 */
#include "Platform/Render/Application.h"

namespace {
int targetFrameRate = -1;
}

int Application::TargetFrameRate() {
    return targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    targetFrameRate = fps > 0 ? fps : -1;
}
