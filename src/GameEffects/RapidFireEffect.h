#pragma once
// Regular balls are unlimited and selected, and the launcher reloads about 6.7 times as fast.
#include "GameEffects/AGameEffect.h"
#include "Platform/Object.h"

class BallLauncher;

class RapidFireEffect : public AGameEffect {
public:
    static constexpr float CooldownFactor = 0.15f;

    EffectId Id() const override { return EffectId::RapidFire; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;

private:
    Handle<BallLauncher> launcher;
    float originalCooldown = 0.5f;
};
