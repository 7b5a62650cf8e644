#pragma once
// The whole game runs at double speed while it runs.
#include "GameEffects/AGameEffect.h"

class FastForwardEffect : public AGameEffect {
public:
    static constexpr float Speed = 2;

    EffectId Id() const override { return EffectId::FastForward; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;
};
