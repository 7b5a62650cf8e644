#pragma once
// A steady side wind: the gravity gains a push along the shooting spot's right axis, of the stage's
// "Wind strength" in the campaign, of 5 to 10 either way in survival. The launcher shows its wind.
#include "GameEffects/AGameEffect.h"
#include "Platform/Math.h"
#include "Platform/Object.h"

#include <optional>

class BallLauncher;

class WindEffect : public AGameEffect {
public:
    EffectId Id() const override { return EffectId::Wind; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;
    // The push added to the gravity while it runs (zero when stopped).
    Vec3 Push() const { return push; }

private:
    std::optional<Vec3> originalGravity;
    Vec3 push{0, 0, 0};
    Handle<BallLauncher> launcher;
};
