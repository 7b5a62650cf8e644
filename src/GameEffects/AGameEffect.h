#pragma once
// A timed game effect as the game manager runs it: started and stopped with the manager, updated
// every frame while it runs. The twelve effects derive from it with the effects issue and register
// their single instances with the GameEffectFactory.
#include "GameEffects/GameEffectFactory.h"

class GameManager;

class AGameEffect {
public:
    virtual ~AGameEffect() = default;
    virtual EffectId Id() const = 0;
    virtual float Duration() const = 0; // seconds of game time
    virtual void StartEffect(GameManager& gmgr) = 0;
    virtual void StopEffect(GameManager& gmgr) = 0;
    virtual void UpdateEffect(GameManager&) {}
};
