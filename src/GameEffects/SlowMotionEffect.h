#pragma once
// The whole game runs at half speed; the launcher's cooldown is halved too, so kicks follow each
// other as fast in real time as before.
#include "GameEffects/AGameEffect.h"
#include "Platform/Object.h"

class BallLauncher;

class SlowMotionEffect : public AGameEffect {
public:
    static constexpr float Speed = 0.5f;

    EffectId Id() const override { return EffectId::SlowMotion; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;

private:
    Handle<BallLauncher> launcher;
    float originalCooldown = 0.5f;
};
