/*
 * While it runs, the manager's ball override is 0 and a cooldown of 0.5 becomes 0.075; StopEffect
 * sets the override to -1 before AutoSwitchBalls, so that call no longer meets it.
 */
#include "GameEffects/RapidFireEffect.h"

#include "Core/GameManager.h"
#include "Shooting/BallLauncher.h"

void RapidFireEffect::StartEffect(GameManager& gmgr) {
    gmgr.TemporaryBallInfinity = 0;
    launcher = gmgr.Launcher;
    if (BallLauncher* l = launcher.Get()) {
        originalCooldown = l->shootCooldown;
        l->shootCooldown = originalCooldown * CooldownFactor;
    }
}

void RapidFireEffect::StopEffect(GameManager& gmgr) {
    gmgr.TemporaryBallInfinity = -1;
    gmgr.AutoSwitchBalls(); // the stock of regular balls may have run dry meanwhile
    if (BallLauncher* l = launcher.Get()) l->shootCooldown = originalCooldown;
    launcher.Reset();
}
