#include "Platform/Audio/AudioSystem.h"

#include "Platform/Audio/AudioOutput.h"

#include <algorithm>
#include <map>

namespace {
struct State {
    AudioOutput* output = nullptr;
    float master = 1.0f;
    std::map<std::string, float, std::less<>> groups;
    std::deque<AudioRecord> log;
};
State& S() {
    static State s;
    return s;
}
} // namespace

void AudioSystem::SetOutput(AudioOutput* output) {
    S().output = output;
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

void AudioSystem::Record(AudioRecord record) {
    auto& log = S().log;
    if (log.size() >= MaxLogLength) log.pop_front();
    log.push_back(std::move(record));
}
const std::deque<AudioRecord>& AudioSystem::PlayLog() {
    return S().log;
}
void AudioSystem::ClearPlayLog() {
    S().log.clear();
}
