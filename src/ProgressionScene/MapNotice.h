#pragma once
// A line at the bottom of the progression map that answers a tap the map cannot follow: a locked
// stage, the shut survival entrance, a broken stage. It shows for a few seconds and fades, and its
// sound (a shut padlock shaken) says "no" to the tap at once.
#include "Platform/Audio/AudioSource.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Text.h"

#include <string>

class MapNotice : public Component {
public:
    // --- configuration (scene) ---
    Handle<Text> label;
    Handle<CanvasGroup> group;
    Handle<AudioSource> sound;                    // optional
    float holdSeconds = 2.5f, fadeSeconds = 0.5f; // real time

    // Shows `text` on the map's notice line; logged when the scene has none (headless tools read it).
    static void Say(std::string_view text);
    const std::string& Shown() const { return shown; }

    void Update() override;
    static void Fields(FieldList<MapNotice>& f);

private:
    void Show(std::string_view text);
    std::string shown;
    double since = -1;
};
