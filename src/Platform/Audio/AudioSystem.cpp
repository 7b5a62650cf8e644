#include "Platform/Audio/AudioSystem.h"

#include "Platform/Audio/AudioOutput.h"
#include "Platform/GameObject.h"

#include <algorithm>
#include <map>

namespace {
struct Ducking {
    const void* owner;
    float level;
    double start, end;
};
struct State {
    AudioOutput* output = nullptr;
    float master = 1.0f;
    std::map<std::string, float, std::less<>> groups;
    std::map<std::string, Ducking, std::less<>> ducks;
    AudioLog log{AudioSystem::MaxLogLength};
};
State& S() {
    static State s;
    return s;
}
} // namespace

void AudioSystem::SetOutput(AudioOutput* output) {
    S().output = output;
    // The master volume may have been set while there was no output, so a new one is told at once.
    if (output) output->SetMasterVolume(S().master);
}
AudioOutput* AudioSystem::Output() {
    return S().output;
}

float AudioSystem::MasterVolume() {
    return S().master;
}
void AudioSystem::SetMasterVolume(float v) {
    S().master = std::clamp(v, 0.0f, 1.0f);
    if (S().output) S().output->SetMasterVolume(S().master);
}

bool AudioSystem::IsSettingsGroup(std::string_view group) {
    return std::find(SettingsGroups.begin(), SettingsGroups.end(), group) != SettingsGroups.end();
}

float AudioSystem::GroupVolume(std::string_view group) {
    auto it = S().groups.find(group);
    return it == S().groups.end() ? 1.0f : it->second;
}
void AudioSystem::SetGroupVolume(std::string_view group, float v) {
    S().groups[std::string(group)] = std::clamp(v, 0.0f, 1.0f);
}

void AudioSystem::Duck(std::string_view group, const void* owner, float level, double start, double end) {
    S().ducks.insert_or_assign(std::string(group),
                               Ducking{owner, std::clamp(level, 0.0f, 1.0f), start, std::max(start, end)});
}

void AudioSystem::ReleaseDucks(const void* owner) {
    std::erase_if(S().ducks, [owner](const auto& d) { return d.second.owner == owner; });
}

float AudioSystem::DuckLevel(std::string_view group, double now) {
    const auto& ducks = S().ducks;
    if (ducks.empty()) return 1.0f;
    auto it = ducks.find(group);
    if (it == ducks.end()) return 1.0f;
    const Ducking& d = it->second;
    // Down over the fade from the start, held, back up over the fade after the end.
    double depth = 0;
    if (now >= d.start && now <= d.end)
        depth = std::min(1.0, (now - d.start) / DuckFade);
    else if (now > d.end && now < d.end + DuckFade)
        depth = std::min(1.0, (d.end - d.start) / DuckFade) * (1 - (now - d.end) / DuckFade);
    return static_cast<float>(1 - (1 - d.level) * depth);
}

void AudioSystem::Record(AudioRecord record) {
    S().log.Next() = std::move(record);
}

// Assigning into the slot's strings reuses their buffers. The slot may still hold an old call, so
// every field has to be written.
void AudioSystem::Record(AudioCall call, const GameObject& source, std::string_view clip, float volume,
                         float pitch, std::string_view group, double time) {
    AudioRecord& r = S().log.Next();
    r.Call = call;
    source.PathInto(r.Source);
    r.Clip.assign(clip);
    r.Volume = volume;
    r.Pitch = pitch;
    r.Group.assign(group);
    r.Time = time;
}

AudioLog::AudioLog(size_t capacity) : capacity(capacity), slots(capacity) {
    for (AudioRecord& r : slots) {
        r.Source.reserve(TextRoom);
        r.Clip.reserve(TextRoom);
        r.Group.reserve(TextRoom);
    }
}

AudioRecord& AudioLog::Next() {
    // Until the ring is full the oldest call is in slot 0 (first stays 0).
    if (count < capacity) return slots[count++];
    AudioRecord& oldest = slots[first];
    // With capacity 3 and calls A, B, C, D, the last overwrites A in slot 0 and first becomes 1,
    // so index 0 now reads B.
    first = (first + 1) % slots.size();
    return oldest;
}

const AudioLog& AudioSystem::PlayLog() {
    return S().log;
}
void AudioSystem::ClearPlayLog() {
    S().log.clear();
}
