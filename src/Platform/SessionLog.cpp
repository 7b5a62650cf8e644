/*
 * Keeps three lists in memory for the whole process, one per kind of event, each growing in call
 * order until Clear empties all three.
 */
#include "Platform/SessionLog.h"

#include "Platform/Engine.h"
#include "Platform/InputSystem.h"

namespace {
std::vector<SessionLog::KeyRecord> keys;
std::vector<SessionLog::PauseRecord> pauses;
std::vector<SessionLog::FullscreenRecord> toggles;

// Without a running engine events are stamped 0.
int64_t Frame() {
    Engine* e = Engine::CurrentOrNull();
    return e ? static_cast<int64_t>(e->GetTime().FrameCount) : 0;
}
} // namespace

void SessionLog::KeyActedOn(int key) {
    keys.push_back({Frame(), std::string(KeyName(key))});
}

// `why` becomes a std::string, so it must not be null.
void SessionLog::Paused(const char* why) {
    pauses.push_back({Frame(), why});
}

void SessionLog::FullscreenToggled(bool on) {
    toggles.push_back({Frame(), on});
}

// Refers to the live list: a later event may move its elements.
const std::vector<SessionLog::KeyRecord>& SessionLog::Keys() {
    return keys;
}
const std::vector<SessionLog::PauseRecord>& SessionLog::Pauses() {
    return pauses;
}
const std::vector<SessionLog::FullscreenRecord>& SessionLog::FullscreenToggles() {
    return toggles;
}

void SessionLog::Clear() {
    keys.clear();
    pauses.clear();
    toggles.clear();
}
