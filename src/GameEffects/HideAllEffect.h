#pragma once
// Every target of the room goes away, and the next automatic spawn waits as long as the effect lasts.
// Nothing to undo.
#include "GameEffects/AGameEffect.h"

class HideAllEffect : public AGameEffect {
public:
    EffectId Id() const override { return EffectId::HideAll; }
    void StartEffect(GameManager& gmgr) override;
};
