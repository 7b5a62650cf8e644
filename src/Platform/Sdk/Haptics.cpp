/*
 * Turns each haptic request into an entry in the call record and, when a sink is set, a call to
 * that sink. The methods named after a kind go through Play, which does both steps. RumbleFor is a
 * separate lookup that Play does not consult; it is there for a sink that needs motor strengths.
 * The sink, the iOS flag and the record are shared by the whole process until Reset.
 */
#include "Platform/Sdk/Haptics.h"

namespace {
Haptics::Sink sink;
bool iosInitialized = false;
SdkCallLog calls(Haptics::Service);
} // namespace

void Haptics::InitIOS() {
    calls.Record("InitIOS");
    // Only reported by IOSInitialized; Play works the same without it.
    iosInitialized = true;
}

bool Haptics::IOSInitialized() {
    return iosInitialized;
}

void Haptics::Selection() {
    Play(HapticKind::Selection);
}
void Haptics::LightImpact() {
    Play(HapticKind::LightImpact);
}
void Haptics::MediumImpact() {
    Play(HapticKind::MediumImpact);
}
void Haptics::HeavyImpact() {
    Play(HapticKind::HeavyImpact);
}
void Haptics::Warning() {
    Play(HapticKind::Warning);
}
void Haptics::Vibrate() {
    Play(HapticKind::Vibrate);
}

void Haptics::Play(HapticKind kind) {
    // Recorded before the sink runs, so the call is kept even if the sink throws.
    calls.Record(KindName(kind));
    // Calling an empty std::function would throw, hence the test.
    if (sink) sink(kind);
}

const char* Haptics::KindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Selection:
        return "Selection";
    case HapticKind::LightImpact:
        return "LightImpact";
    case HapticKind::MediumImpact:
        return "MediumImpact";
    case HapticKind::HeavyImpact:
        return "HeavyImpact";
    case HapticKind::Warning:
        return "Warning";
    case HapticKind::Vibrate:
        return "Vibrate";
    }
    return "Vibrate";
}

HapticRumble Haptics::RumbleFor(HapticKind kind) {
    // Roughly what the phone gives: a tick for selection, growing impacts, a double-length buzz for
    // the warning, and the long plain vibration.
    switch (kind) {
    case HapticKind::Selection:
        // Low motor, high motor, milliseconds: here the heavy motor is off and the light one runs
        // at 0.35 for 25 ms.
        return {0.0f, 0.35f, 25};
    case HapticKind::LightImpact:
        return {0.2f, 0.5f, 40};
    case HapticKind::MediumImpact:
        return {0.5f, 0.7f, 60};
    case HapticKind::HeavyImpact:
        return {1.0f, 0.9f, 90};
    case HapticKind::Warning:
        return {0.6f, 1.0f, 150};
    case HapticKind::Vibrate:
        return {0.8f, 0.8f, 400};
    }
    return {};
}

void Haptics::SetSink(Sink s) {
    sink = std::move(s);
}
const SdkCallLog& Haptics::Calls() {
    return calls;
}

void Haptics::Reset() {
    sink = nullptr;
    iosInitialized = false;
    calls.Clear();
}
