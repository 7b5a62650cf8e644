#pragma once
// What the player did to the session itself, for the run report: the keys the game acted on (by
// SDL's key names), every pause with why it came, and every fullscreen toggle. Stamped with the frame.
#include <cstdint>
#include <string>
#include <vector>

class SessionLog {
public:
    struct KeyRecord {
        int64_t Frame = 0;
        std::string Key;
    };
    struct PauseRecord {
        int64_t Frame = 0;
        std::string Why; // "menu" or "focus"
    };
    struct FullscreenRecord {
        int64_t Frame = 0;
        bool On = false;
    };

    static void KeyActedOn(int key); // one of InputSystem's key codes
    static void Paused(const char* why);
    static void FullscreenToggled(bool on);

    static const std::vector<KeyRecord>& Keys();
    static const std::vector<PauseRecord>& Pauses();
    static const std::vector<FullscreenRecord>& FullscreenToggles();
    static void Clear();
};
