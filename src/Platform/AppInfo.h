#pragma once
// What the application knows about itself and the device it runs on.
#include <string>

enum class PlatformKind { Other, Android, IOS };

class AppInfo {
public:
    static std::string Version(); // "0.1.0"
    static PlatformKind Platform();
    // Desktop builds are not mobile unless told to behave as a phone (--platform android|ios).
    static bool IsMobilePlatform();
    static void SetPlatform(PlatformKind kind);
    static const char* PlatformName(PlatformKind kind); // "android", "ios", "other"
    // A debug run (--debug): the speed key and the console key act. Off for players.
    static bool DebugRun();
    static void SetDebugRun(bool on);
    // A finger has touched the screen (a touch screen on a desktop, a phone's browser): texts that
    // name the input speak of a finger from then on.
    static bool TouchSeen();
    static void NoteTouch();
};
