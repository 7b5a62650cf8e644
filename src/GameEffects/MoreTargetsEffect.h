#pragma once
// Up to ten extra targets at once, two frames apart, as many as there are free spawners.
#include "GameEffects/AGameEffect.h"
#include "GameEffects/SpawnBurst.h"

class MoreTargetsEffect : public AGameEffect {
public:
    static constexpr int Spawns = 10;

    EffectId Id() const override { return EffectId::MoreTargets; }
    void StartEffect(GameManager& gmgr) override { burst.Start(gmgr, Spawns); }
    void StopEffect(GameManager&) override { burst.Stop(); }
    bool Running() const { return burst.Running(); }

private:
    SpawnBurst burst;
};
