#pragma once
// A timed game effect as the game manager runs it: started, updated every frame while it is the
// current one, and stopped. Each effect exists once (GameEffectFactory::Instance) and keeps whatever
// it saved at its start in that one instance. What the player sees of it (names, icon, kind,
// duration) comes from the factory's table.
#include "GameEffects/GameEffectFactory.h"

class GameManager;

class AGameEffect {
public:
    virtual ~AGameEffect() = default;
    virtual EffectId Id() const = 0;
    virtual std::string_view UIName() const { return GameEffectFactory::UIName(Id()); }
    virtual std::string_view IconName() const { return GameEffectFactory::IconName(Id()); }
    virtual EffectKind Kind() const { return GameEffectFactory::Kind(Id()); }
    virtual float Duration() const { return GameEffectFactory::Duration(Id()); } // seconds of game time
    std::string_view Name() const { return GameEffectFactory::Name(Id()); }

    virtual void StartEffect(GameManager&) {}
    virtual void UpdateEffect(GameManager&) {}
    virtual void StopEffect(GameManager&) {}
};
