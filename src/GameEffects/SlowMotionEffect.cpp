/*
 * Time scale and cooldown change together: a cooldown of 0.5 becomes 0.25 of game time, which at
 * half speed is again 0.5 s of real time. StopEffect restores the launcher saved at the start.
 */
#include "GameEffects/SlowMotionEffect.h"

#include "Core/GameManager.h"
#include "Platform/Time.h"
#include "Shooting/BallLauncher.h"

void SlowMotionEffect::StartEffect(GameManager& gmgr) {
    Time::SetTimeScale(Speed);
    launcher = gmgr.Launcher;
    if (BallLauncher* l = launcher.Get()) {
        originalCooldown = l->shootCooldown;
        l->shootCooldown = originalCooldown * Speed;
    }
}

// Normal speed, whatever the speed was before: the effects never stack.
void SlowMotionEffect::StopEffect(GameManager&) {
    Time::SetTimeScale(1);
    if (BallLauncher* l = launcher.Get()) l->shootCooldown = originalCooldown;
    launcher.Reset();
}
