#pragma once
// Every hit scores twice as much while it runs.
#include "GameEffects/AGameEffect.h"
#include "Platform/Object.h"

class ScoringSystem;

class DoubleScoreEffect : public AGameEffect {
public:
    EffectId Id() const override { return EffectId::DoubleScore; }
    void StartEffect(GameManager& gmgr) override;
    void StopEffect(GameManager& gmgr) override;

private:
    Handle<ScoringSystem> scoring; // the one it doubled, so a stop after a scene change touches nothing
};
