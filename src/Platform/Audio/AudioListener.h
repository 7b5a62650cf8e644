#pragma once
// The ears of the scene (usually on the camera) for sounds with a spatial blend, and the game's
// master volume.
#include "Platform/Component.h"

#include <vector>

class AudioListener : public Component {
public:
    static float Volume(); // master volume 0..1
    static void SetVolume(float volume);

    // The first enabled listener; without one, the main camera hears.
    static AudioListener* Main();

    void OnEnable() override;
    void OnDisable() override;
    ~AudioListener() override;
};
