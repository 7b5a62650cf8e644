#pragma once
// Electro balls are unlimited and selected while it runs.
#include "GameEffects/InfiniteBallsEffect.h"

class InfiniteElectroEffect : public InfiniteBallsEffect {
public:
    InfiniteElectroEffect() : InfiniteBallsEffect(2) {}
    EffectId Id() const override { return EffectId::InfiniteElectro; }
};
