#pragma once
// Where the player came from, kept across scene loads so the progression map can pick up again.
// The map's own fields (last selected, unlocked, stars) come with the progression issue.
class PlayTracking {
public:
    PlayTracking() = delete;
    static inline int LastInGameplay = -1; // campaign-wide index of the stage last started; -1 survival
    static inline bool LeaveViaNext = false;
};
