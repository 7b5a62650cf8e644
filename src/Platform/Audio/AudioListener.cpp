/*
 * Keeps a process-wide list of enabled listeners in the order they were enabled, from which Main
 * picks the ears, and passes the master volume through to AudioSystem.
 */
#include "Platform/Audio/AudioListener.h"

#include "Platform/Audio/AudioSystem.h"
#include "Platform/ComponentRegistry.h"

#include <algorithm>

KR_COMPONENT(AudioListener);

namespace {
std::vector<AudioListener*>& Registry() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}
void Forget(AudioListener* l) {
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
} // namespace

float AudioListener::Volume() {
    return AudioSystem::MasterVolume();
}
void AudioListener::SetVolume(float v) {
    AudioSystem::SetMasterVolume(v);
}

AudioListener* AudioListener::Main() {
    for (AudioListener* l : Registry())
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void AudioListener::OnEnable() {
    // Removing first keeps a listener from being listed twice.
    Forget(this);
    Registry().push_back(this);
}
void AudioListener::OnDisable() {
    Forget(this);
}
// Main would follow a dangling pointer if an object went away while still listed.
AudioListener::~AudioListener() {
    Forget(this);
}
