/*
 * StartEffect multiplies the whole gravity vector, so a factor of -0.3 turns (0, -10, 0) into (0,
 * 3, 0); StopEffect writes back the saved vector instead of dividing, and a repeated stop changes
 * nothing.
 */
#include "GameEffects/GravityScaleEffect.h"

#include "Core/GameManager.h"
#include "Platform/Physics.h"
#include "Shooting/BallLauncher.h"

void GravityScaleEffect::StartEffect(GameManager& gmgr) {
    originalGravity = Physics::Gravity();
    Physics::SetGravity(*originalGravity * gravityFactor);
    launcher = gmgr.Launcher;
    if (BallLauncher* l = launcher.Get()) {
        originalPitchMin = l->pitchMin;
        l->pitchMin = pitchMin;
    }
}

void GravityScaleEffect::StopEffect(GameManager&) {
    if (originalGravity) Physics::SetGravity(*originalGravity);
    originalGravity.reset();
    if (BallLauncher* l = launcher.Get()) l->pitchMin = originalPitchMin;
    launcher.Reset();
}
