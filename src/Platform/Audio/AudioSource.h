#pragma once
// A sound source on a scene object. Play() plays Clip (replacing what Play started before);
// PlayOneShot() layers a clip on top without touching Clip or IsPlaying. Spatial blend 0 is
// plain stereo, 1 fully positional: quieter with distance from the listener, panned by side.
// IsPlaying follows the clip's length over real (unscaled) time, as the sound itself plays on
// through slow motion and pauses; so it reads the same headless and on the desktop.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <array>
#include <string>

class AudioSource : public Component {
public:
    AudioClipRef Clip;
    float Volume = 1.0f;
    float Pitch = 1.0f; // playback speed; also shortens or lengthens the sound
    float SpatialBlend = 0.0f;
    bool Loop = false;
    bool PlayOnAwake = true; // play Clip whenever the source becomes enabled
    bool Mute = false;
    std::string MixerGroup;
    float MinDistance = 1.0f;   // full volume up to here
    float MaxDistance = 500.0f; // no further fading beyond here
    // A source that must stand out (a sting) lowers this group (the ambience's) to DuckLevel
    // while what it plays sounds; empty ducks nothing.
    std::string DuckGroup;
    float DuckLevel = 0.35f;

    void Play();
    void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);
    void Stop(); // Play's sound and the one-shots
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;
    ~AudioSource() override;
    void LateUpdate() override;
    bool Reusable() const override { return true; }
    void OnReuse() override; // silent, as made
    static void Fields(FieldList<AudioSource>& f);

private:
    // Volume and pan right now: volume, mute, group, distance and side to the listener.
    void Mix(float volumeScale, float& volume, float& pan) const;
    void DuckUntil(double now, double ends);
    static double Now();

    int voice = -1;
    bool playing = false;
    double endsAt = 0;
    // One-shots still sounding, kept in place so playing one allocates nothing. Past the room the
    // one that ends first is forgotten: it rings on but a Stop no longer cuts it.
    static constexpr int MaxOneShots = 16;
    struct OneShot {
        int Voice;
        float Scale;
        double EndsAt;
    };
    std::array<OneShot, MaxOneShots> oneShots{};
    int oneShotCount = 0;
    bool warnedFull = false;
    float lastVolume = -1, lastPan = 0;
};
