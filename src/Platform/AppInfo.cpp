/*
 * Process-wide facts about the running app, held in file-local variables that the static accessors
 * read and write directly.
 */
#include "Platform/AppInfo.h"

#ifndef KICKRANGE_VERSION
// Stands in only when the build passes no version definition.
#define KICKRANGE_VERSION "0.0.0"
#endif

namespace {
PlatformKind platform = PlatformKind::Other;
bool touchSeen = false;
bool debugRun = false;
} // namespace

std::string AppInfo::Version() {
    return KICKRANGE_VERSION;
}
PlatformKind AppInfo::Platform() {
    return platform;
}
bool AppInfo::IsMobilePlatform() {
    return platform != PlatformKind::Other;
}
void AppInfo::SetPlatform(PlatformKind kind) {
    platform = kind;
}
const char* AppInfo::PlatformName(PlatformKind kind) {
    switch (kind) {
    case PlatformKind::Android:
        return "android";
    case PlatformKind::IOS:
        return "ios";
    case PlatformKind::Other:
        return "other";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "other";
}

bool AppInfo::DebugRun() {
    return debugRun;
}
void AppInfo::SetDebugRun(bool on) {
    debugRun = on;
}

bool AppInfo::TouchSeen() {
    return touchSeen;
}

void AppInfo::NoteTouch() {
    // One-way: no code here sets it back to false.
    touchSeen = true;
}
