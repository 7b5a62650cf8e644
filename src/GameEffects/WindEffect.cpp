/*
 * Turns a side push into extra gravity for as long as the effect runs, and shows the launcher's
 * wind object meanwhile.
 */
#include "GameEffects/WindEffect.h"

#include "Core/GameManager.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Shooting/BallLauncher.h"
#include "Targets/SpawnerRoom.h"

void WindEffect::StartEffect(GameManager& gmgr) {
    originalGravity = Physics::Gravity();
    // The world's right axis serves when there is no room or no shooting spot.
    Vec3 direction = Vectors::Right;
    if (SpawnerRoom* room = gmgr.CurrentRoom())
        if (GameObject* spot = room->ShootingSpot.Get()) direction = spot->transform().Right();
    // Kept only in a scripted level without a current stage.
    float strength = 5;
    if (gmgr.Mode == GameMode::ScriptedLevels) {
        if (Stage* stage = gmgr.CurrentStage()) strength = stage->WindStrength;
    } else {
        strength = Random::Range(5.0f, 10.0f);
        // Half the draws flip the side: strength 7 along (1, 0, 0) then gives a push of (-7, 0,
        // 0).
        if (Random::Range(0.0f, 1.0f) >= 0.5f) direction = -direction;
    }
    push = direction * strength;
    Physics::SetGravity(*originalGravity + push);
    // Off and on again, so its animation starts over.
    launcher = gmgr.Launcher;
    if (BallLauncher* l = launcher.Get())
        if (GameObject* wind = l->windEffect.Get()) {
            wind->SetActive(true);
            wind->SetActive(false);
            wind->SetActive(true);
        }
}

void WindEffect::StopEffect(GameManager&) {
    if (originalGravity) Physics::SetGravity(*originalGravity);
    // Emptied so that a second stop cannot write an old gravity back.
    originalGravity.reset();
    push = Vec3(0, 0, 0);
    if (BallLauncher* l = launcher.Get())
        if (GameObject* wind = l->windEffect.Get()) wind->SetActive(false);
    launcher.Reset();
}
