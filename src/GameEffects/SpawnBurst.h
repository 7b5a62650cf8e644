#pragma once
// A short burst of extra targets for the effects that bring more of them: up to `count` spawn
// requests two frames apart, the first at once, run on the game manager and cut short when the
// effect stops. A burst started again replaces the earlier one instead of running beside it.
#include "Platform/Routine.h"

class GameManager;

class SpawnBurst {
public:
    void Start(GameManager& gmgr, int count);
    void Stop();
    bool Running() const { return running; }

private:
    static Routine Run(GameManager& gmgr, int count, SpawnBurst& burst, unsigned generation);

    bool running = false;
    unsigned generation = 0;
};
