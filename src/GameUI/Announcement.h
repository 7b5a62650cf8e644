#pragma once
// One announcement: configured in the scene for the predefined ones, built on the fly for the others.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <string>

struct Announcement {
    std::string Name;    // key of a predefined announcement; empty for built ones
    std::string Caption; // what is shown
    ::Color Color = ::Color::White();
    AudioClipRef Sound;  // played once when it starts; may be none
    float Length = 2.0f; // seconds fully shown before it fades

    const std::string& ToString() const { return Caption; }

    static void Fields(FieldList<Announcement>& f) {
        f.Add("Name", &Announcement::Name)
            .Add("Caption", &Announcement::Caption)
            .Add("Color", &Announcement::Color)
            .Add("Sound", &Announcement::Sound)
            .Add("Length", &Announcement::Length);
    }
};
