#pragma once
// Bombs are unlimited and selected while it runs.
#include "GameEffects/InfiniteBallsEffect.h"

class InfiniteBombsEffect : public InfiniteBallsEffect {
public:
    InfiniteBombsEffect() : InfiniteBallsEffect(1) {}
    EffectId Id() const override { return EffectId::InfiniteBombs; }
};
