#pragma once
// Where the player came from, kept across scene loads so the progression map can show what changed
// since it was left. Never stored.
class PlayTracking {
public:
    PlayTracking() = delete;
    static inline int LastStarsCollected = -1;
    static inline int LastInGameplay = -1; // campaign-wide index of the stage last started; -1 survival
    static inline int LastSelected = -1;   // stage last chosen on the map; -1 survival
    static inline int LastUnlocked = -1;
    static inline bool LastCampaignCompleted = false;
    static inline bool LeaveViaNext = false;

    // Back to the values a fresh process starts with.
    static void Reset() {
        LastStarsCollected = LastInGameplay = LastSelected = LastUnlocked = -1;
        LastCampaignCompleted = LeaveViaNext = false;
    }
};
