#pragma once
// Base of the effects that scale the physics gravity and lower the launcher's lowest aiming pitch
// while they run (so a ball can still be lobbed at a target under the new gravity). Both values
// are saved at the start and put back at the stop.
#include "GameEffects/AGameEffect.h"
#include "Platform/Math.h"
#include "Platform/Object.h"

#include <optional>

class BallLauncher;

class GravityScaleEffect : public AGameEffect {
public:
    GravityScaleEffect(float gravityFactor, float pitchMin)
        : gravityFactor(gravityFactor), pitchMin(pitchMin) {}
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;

    float GravityFactor() const { return gravityFactor; }
    float PitchMin() const { return pitchMin; }

private:
    float gravityFactor, pitchMin;
    std::optional<Vec3> originalGravity;
    Handle<BallLauncher> launcher;
    float originalPitchMin = 0;
};
