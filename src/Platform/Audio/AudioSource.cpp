/*
 * Plays one main clip plus overlapping one-shots for a game object, with volume and pan worked out
 * from its settings, its mixer group and its place relative to the listener. Play state runs on
 * the clock rather than on the mixer, so it holds without an output too. LateUpdate re-mixes the
 * main voice only; a one-shot keeps the mix it started with. Stopping or disabling ends both kinds
 * and releases the ducks this source holds.
 */
#include "Platform/Audio/AudioSource.h"

#include "Platform/Audio/AudioListener.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"
#include "Platform/Render/Camera.h"

#include <algorithm>

KR_COMPONENT(AudioSource);

void AudioSource::Fields(FieldList<AudioSource>& f) {
    f.Add("Clip", &AudioSource::Clip)
        .Add("Volume", &AudioSource::Volume)
        .Add("Pitch", &AudioSource::Pitch)
        .Add("SpatialBlend", &AudioSource::SpatialBlend)
        .Add("Loop", &AudioSource::Loop)
        .Add("PlayOnAwake", &AudioSource::PlayOnAwake)
        .Add("Mute", &AudioSource::Mute)
        .Add("MixerGroup", &AudioSource::MixerGroup)
        .Add("MinDistance", &AudioSource::MinDistance)
        .Add("MaxDistance", &AudioSource::MaxDistance)
        .Add("DuckGroup", &AudioSource::DuckGroup)
        .Add("DuckLevel", &AudioSource::DuckLevel);
}

// Unscaled, so slow motion does not stretch a sound's expected end.
double AudioSource::Now() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetTime().UnscaledTime : 0.0;
}

void AudioSource::Mix(float volumeScale, float& volume, float& pan) const {
    // Clamped before the group factors: Volume 0.8 with scale 2 gives 1, not 1.6, and ducking then
    // lowers that.
    volume = Mute ? 0.0f
                  : Mathf::Clamp01(Volume * volumeScale) * AudioSystem::GroupVolume(MixerGroup) *
                        AudioSystem::DuckLevel(MixerGroup, Now());
    pan = 0;
    float blend = Mathf::Clamp01(SpatialBlend);
    if (blend <= 0) return;
    const Transform* ears = nullptr;
    if (AudioListener* l = AudioListener::Main())
        ears = l->transform();
    else if (Camera* c = Camera::Main())
        ears = c->transform();
    // With nobody to hear it, the sound stays centred at its flat volume.
    if (!ears) return;
    Vec3 offset = transform()->Position() - ears->Position();
    float distance = glm::length(offset);
    // Inverse-distance fading between the two distances, as real sound does.
    float d = Mathf::Clamp(distance, std::max(0.01f, MinDistance), std::max(MinDistance, MaxDistance));
    // With MinDistance 2 and MaxDistance 20, a sound 8 away gets 2/8 = 0.25; at blend 0.5 the
    // volume factor is 0.625. Past 20 it stays at 0.1 and never fades to silence.
    float attenuation = std::min(1.0f, std::max(0.01f, MinDistance) / d);
    volume *= 1.0f + (attenuation - 1.0f) * blend;
    // At almost no distance there is no direction to divide out, so pan stays 0.
    if (distance > 1e-4f) pan = glm::dot(offset / distance, ears->Right()) * blend;
}

void AudioSource::Play() {
    if (!Clip) return;
    // A new Play replaces the old one; one-shots ring on.
    if (AudioOutput* out = AudioSystem::Output(); out && voice >= 0) out->Stop(voice);
    voice = -1;
    float volume, pan;
    Mix(1.0f, volume, pan);
    double now = Now();
    playing = true;
    // A 3 second clip at pitch 1.5 ends after 2 seconds. The floor keeps a pitch of 0 from
    // dividing by zero.
    endsAt = now + Clip->Length / std::max(0.01f, std::fabs(Pitch));
    AudioSystem::Record(AudioCall::Play, *gameObject(), Clip->Name, Volume, Pitch, MixerGroup, now);
    // A loop has no end to duck until, so it ducks nothing.
    if (!Loop) DuckUntil(now, endsAt);
    if (AudioOutput* out = AudioSystem::Output()) voice = out->Play(*Clip, volume, Pitch, pan, Loop);
    // The baseline LateUpdate compares against.
    lastVolume = volume;
    lastPan = pan;
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale) {
    if (!clip) return;
    float volume, pan;
    Mix(volumeScale, volume, pan);
    double now = Now();
    AudioSystem::Record(AudioCall::PlayOneShot, *gameObject(), clip->Name, Volume * volumeScale, Pitch,
                        MixerGroup, now);
    int v = -1;
    if (AudioOutput* out = AudioSystem::Output()) v = out->Play(*clip, volume, Pitch, pan, false);
    double ends = now + clip->Length / std::max(0.01f, std::fabs(Pitch));
    DuckUntil(now, ends);
    // Finished one-shots make room, so the list stays as long as what is still sounding.
    OneShot* const first = oneShots.data();
    OneShot* end =
        std::remove_if(first, first + oneShotCount, [&](const OneShot& s) { return s.EndsAt <= now; });
    // All slots still sounding: the entry ending soonest is overwritten, but its voice is not
    // stopped and rings on.
    if (end == first + MaxOneShots) {
        if (!warnedFull)
            Log::Warning("AudioSource on '{}': more than {} one-shots at once; the first to end can no "
                         "longer be stopped",
                         gameObject()->Path(), MaxOneShots);
        warnedFull = true;
        *std::min_element(first, end, [](const OneShot& a, const OneShot& b) {
            return a.EndsAt < b.EndsAt;
        }) = {v, volumeScale, ends};
    } else {
        *end++ = {v, volumeScale, ends};
    }
    oneShotCount = static_cast<int>(end - first);
}

void AudioSource::DuckUntil(double now, double ends) {
    // The group slides down as the sound starts and is back up as its tail rings out.
    if (!DuckGroup.empty()) AudioSystem::Duck(DuckGroup, this, DuckLevel, now, ends - AudioSystem::DuckFade);
}

void AudioSource::Stop() {
    // Read before the state is cleared. A clip that ran out by itself still counts, as playing
    // stays true until a stop.
    bool any = playing || oneShotCount > 0;
    if (AudioOutput* out = AudioSystem::Output()) {
        if (voice >= 0) out->Stop(voice);
        for (int i = 0; i < oneShotCount; ++i)
            if (oneShots[i].Voice >= 0) out->Stop(oneShots[i].Voice);
    }
    voice = -1;
    playing = false;
    oneShotCount = 0;
    AudioSystem::ReleaseDucks(this);
    if (any) AudioSystem::Record(AudioCall::Stop, *gameObject(), "", Volume, Pitch, MixerGroup, Now());
}

bool AudioSource::IsPlaying() const {
    // Nothing clears playing when a clip runs out, so the time decides; a loop ignores endsAt.
    return playing && (Loop || Now() < endsAt);
}

void AudioSource::OnEnable() {
    // Happens on every enable, not just the first.
    if (PlayOnAwake && Clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

AudioSource::~AudioSource() {
    // Ducks are registered under this pointer, so they must go before it dangles.
    AudioSystem::ReleaseDucks(this);
}

void AudioSource::OnReuse() {
    AudioSystem::ReleaseDucks(this);
    voice = -1;
    playing = false;
    endsAt = 0;
    oneShotCount = 0;
    // No real mix is negative, so this never matches one.
    lastVolume = -1;
    lastPan = 0;
}

void AudioSource::LateUpdate() {
    AudioOutput* out = AudioSystem::Output();
    if (!out || !IsPlaying() || voice < 0) return;
    // Follow volume changes and movement; only tell the mixer when something changed.
    float volume, pan;
    Mix(1.0f, volume, pan);
    // Compared with the values last sent, not last frame's, so a slow drift adds up until it is
    // passed on.
    if (std::fabs(volume - lastVolume) > 1e-3f || std::fabs(pan - lastPan) > 1e-3f) {
        out->SetVoice(voice, volume, pan);
        lastVolume = volume;
        lastPan = pan;
    }
}
