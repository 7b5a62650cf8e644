#pragma once
// Hides the display from SDL for a test's lifetime, so no window ever pops up on a desktop.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HiddenDisplay {
public:
    HiddenDisplay() {
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    ~HiddenDisplay() {
        for (auto& [name, value] : saved)
            if (value) ::setenv(name, value->c_str(), 1);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
