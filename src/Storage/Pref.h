#pragma once
// The player's preferences. Each member carries a descriptor (display name, type, default, range);
// a preference's value is also its index in the settings' list, so the members stay contiguous.
#include "Storage/PrefDescription.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

enum class Pref {
    Uninitialized = 0,
    SensitivityX = 1,
    SensitivityY = 2,
    InvertX = 3,
    InvertY = 4,
    SoundMasterMute = 5,
    SoundMasterVolume = 6,
    VibrationFeedback = 7,
    VibrationEffects = 8,
    GraphicsQuality = 9, // 0 low, 1 medium, 2 high: shadow map size and redraws, soft edges, texture filter
    // The desktop window's own: the menu opens when the window loses focus; the frame-rate cap as an
    // index into Window::FrameCaps (30, 60, 120, none); desktop fullscreen.
    PauseOnFocusLoss = 10,
    FrameRateCap = 11,
    Fullscreen = 12,
};

inline constexpr int PrefCount = 13;

// Every member in declaration order.
const std::array<Pref, PrefCount>& AllPrefs();
// The member's name as written above ("SensitivityX"); part of its "settings." key.
std::string_view PrefName(Pref pref);
const PrefDescription& DescriptionOf(Pref pref);
// Every member's name in declaration order, for editor fields that pick a preference by name.
std::vector<std::string> PrefNames();
