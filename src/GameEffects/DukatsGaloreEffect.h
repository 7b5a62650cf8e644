#pragma once
// Nearly every automatically spawned target carries Dukats while it runs, and three come at once.
#include "GameEffects/AGameEffect.h"
#include "GameEffects/SpawnBurst.h"

class DukatsGaloreEffect : public AGameEffect {
public:
    static constexpr float ChanceMultiplier = 100;
    static constexpr int Spawns = 3;

    EffectId Id() const override { return EffectId::DukatsGalore; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;
    bool Running() const { return burst.Running(); }

private:
    SpawnBurst burst;
};
