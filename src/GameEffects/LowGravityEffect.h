#pragma once
// Moon gravity: a sixth of the pull, and the aim may go down to 2 degrees.
#include "GameEffects/GravityScaleEffect.h"

class LowGravityEffect : public GravityScaleEffect {
public:
    LowGravityEffect() : GravityScaleEffect(0.165f, 2) {}
    EffectId Id() const override { return EffectId::LowGravity; }
};
