/*
 * Raises the Dukat chance and starts a burst of spawns together; the stop ends both in reverse
 * order.
 */
#include "GameEffects/DukatsGaloreEffect.h"

#include "Core/GameManager.h"

void DukatsGaloreEffect::StartEffect(GameManager& gmgr) {
    gmgr.DukatChanceMultiplier = ChanceMultiplier;
    burst.Start(gmgr, Spawns);
}

void DukatsGaloreEffect::StopEffect(GameManager& gmgr) {
    burst.Stop();
    gmgr.DukatChanceMultiplier = 1;
}
