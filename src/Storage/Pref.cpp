/*
 * Keeps one table that ties each preference to its name and descriptor, and answers lookups from
 * it. PrefName and DescriptionOf go through EntryOf, which checks the range and then indexes the
 * table by the enum's value, while AllPrefs and PrefNames walk the rows in order. The table is
 * built on first use and stays until the program ends, so the references and views handed out stay
 * valid.
 */
#include "Storage/Pref.h"

#include "Storage/BoolPrefDescriptor.h"
#include "Storage/DummyPrefDescriptor.h"
#include "Storage/FloatPrefDescriptor.h"
#include "Storage/IntPrefDescriptor.h"

#include <stdexcept>
#include <string>

namespace {
struct PrefEntry {
    Pref Member;
    std::string_view Name;
    // A reference because PrefDescription cannot be copied, so the descriptor has to outlive the
    // row.
    const PrefDescription& Description;
};

// The descriptors are statics declared ahead of the table, so they exist before the rows refer to
// them. Row order must follow the enum: Pref::InvertX is 3 and reads row 3, and a swapped pair
// would compile and hand out the wrong descriptor.
const std::array<PrefEntry, PrefCount>& Table() {
    static const DummyPrefDescriptor uninitialized("Uninitialized");
    static const FloatPrefDescriptor sensitivityX("Horizontal sensitivity", 200, 50, 400);
    static const FloatPrefDescriptor sensitivityY("Vertical sensitivity", 200, 50, 400);
    static const BoolPrefDescriptor invertX("Invert X", false);
    static const BoolPrefDescriptor invertY("Invert Y", false);
    static const BoolPrefDescriptor soundMasterMute("Mute audio", false);
    static const FloatPrefDescriptor soundMasterVolume("Audio volume", 1, 0, 1);
    static const BoolPrefDescriptor vibrationFeedback("Vibration feedback", true);
    static const BoolPrefDescriptor vibrationEffects("Vibration effects", true);
    // Medium keeps the busiest room within a 120 Hz frame on a software renderer.
    static const IntPrefDescriptor graphicsQuality("Graphics quality", 1, 0, 2);
    static const BoolPrefDescriptor pauseOnFocusLoss("Pause when the window loses focus", true);
    static const IntPrefDescriptor frameRateCap("Frame-rate cap", 1, 0, 3);
    static const BoolPrefDescriptor fullscreen("Fullscreen", false);
    static const std::array<PrefEntry, PrefCount> table{{
        {Pref::Uninitialized, "Uninitialized", uninitialized},
        {Pref::SensitivityX, "SensitivityX", sensitivityX},
        {Pref::SensitivityY, "SensitivityY", sensitivityY},
        {Pref::InvertX, "InvertX", invertX},
        {Pref::InvertY, "InvertY", invertY},
        {Pref::SoundMasterMute, "SoundMasterMute", soundMasterMute},
        {Pref::SoundMasterVolume, "SoundMasterVolume", soundMasterVolume},
        {Pref::VibrationFeedback, "VibrationFeedback", vibrationFeedback},
        {Pref::VibrationEffects, "VibrationEffects", vibrationEffects},
        {Pref::GraphicsQuality, "GraphicsQuality", graphicsQuality},
        {Pref::PauseOnFocusLoss, "PauseOnFocusLoss", pauseOnFocusLoss},
        {Pref::FrameRateCap, "FrameRateCap", frameRateCap},
        {Pref::Fullscreen, "Fullscreen", fullscreen},
    }};
    return table;
}

const PrefEntry& EntryOf(Pref pref) {
    int i = static_cast<int>(pref);
    // Catches values cast from plain numbers: 13 throws here instead of reading past the last row,
    // 12. Uninitialized is 0, passes, and gets the dummy descriptor.
    if (i < 0 || i >= PrefCount) throw std::out_of_range("No preference " + std::to_string(i));
    return Table()[i];
}
} // namespace

const std::array<Pref, PrefCount>& AllPrefs() {
    // The lambda runs on the first call only; later calls return the same array.
    static const std::array<Pref, PrefCount> all = [] {
        std::array<Pref, PrefCount> a{};
        for (int i = 0; i < PrefCount; ++i)
            a[i] = Table()[i].Member;
        return a;
    }();
    return all;
}

std::string_view PrefName(Pref pref) {
    return EntryOf(pref).Name;
}
const PrefDescription& DescriptionOf(Pref pref) {
    return EntryOf(pref).Description;
}

std::vector<std::string> PrefNames() {
    std::vector<std::string> names;
    // Row 0 is included, so "Uninitialized" comes first and a name's index in the result equals
    // its enum value.
    for (Pref p : AllPrefs())
        names.emplace_back(PrefName(p));
    return names;
}
