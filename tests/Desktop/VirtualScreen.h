#pragma once
// The shell command that runs `inner` on a virtual screen ("1280x1024x24") with Mesa's software
// renderer. xvfb-run looks for a free display upwards from a number; each test process starts at
// its own, so tests that ctest starts side by side do not race for the same display.
#include <string>
#include <unistd.h>

inline std::string OnVirtualScreen(const std::string& screen, const std::string& inner) {
    const int first = 100 + static_cast<int>(::getpid() % 2000) * 8;
    return "xvfb-run -a -n " + std::to_string(first) + " -s '-screen 0 " + screen +
           "' env LIBGL_ALWAYS_SOFTWARE=1 " + inner;
}
