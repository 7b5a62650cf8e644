#include "GameEffects/InfiniteBallsEffect.h"

#include "Core/GameManager.h"

void InfiniteBallsEffect::StartEffect(GameManager& gmgr) {
    gmgr.TemporaryBallInfinity = ballType;
}

void InfiniteBallsEffect::StopEffect(GameManager& gmgr) {
    gmgr.TemporaryBallInfinity = -1;
    // The player's own selection may have run dry meanwhile.
    gmgr.AutoSwitchBalls();
}
