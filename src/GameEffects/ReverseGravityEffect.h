#pragma once
// Balls fall upwards, at three tenths of the usual pull; the aim may go down to half a degree.
#include "GameEffects/GravityScaleEffect.h"

class ReverseGravityEffect : public GravityScaleEffect {
public:
    ReverseGravityEffect() : GravityScaleEffect(-0.3f, 0.5f) {}
    EffectId Id() const override { return EffectId::ReverseGravity; }
};
