/*
 * Start and Stop both raise the generation, and a routine carrying an older number ends at its
 * next check.
 */
#include "GameEffects/SpawnBurst.h"

#include "Core/GameManager.h"

void SpawnBurst::Start(GameManager& gmgr, int count) {
    running = true;
    ++generation;
    gmgr.StartRoutine(Run(gmgr, count, *this, generation));
}

void SpawnBurst::Stop() {
    running = false;
    ++generation;
}

// Holds the burst by reference, so the burst must outlive it.
Routine SpawnBurst::Run(GameManager& gmgr, int count, SpawnBurst& burst, unsigned generation) {
    for (int i = 0; i < count; ++i) {
        if (!burst.running || burst.generation != generation) co_return;
        gmgr.SpawnNow();
        co_await NextFrame{};
        co_await NextFrame{};
    }
}
