#pragma once
// A spawn point of the current room, as the target commands of a stage script use it.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ITargetListener.h"

#include <optional>

class ITargetSpawner {
public:
    virtual ~ITargetSpawner() = default;

    // Shows a new target unless one is already shown (then nothing happens). The listener hears
    // NotifyTargetShown at once, later NotifyTargetHit or NotifyTargetHidden. A positive timeout hides
    // the target by itself after that many seconds.
    virtual void SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff,
                             bool bonus, float timeBonus, std::optional<EffectId> effect) = 0;

    // Starts hiding the shown target from `animationStart` into its hide animation; false when there
    // was none.
    virtual bool HideTarget(float animationStart) = 0;
};
