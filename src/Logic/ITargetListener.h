#pragma once
// Whoever asked a spawner for a target hears from it here: at once when it is shown, later when it
// is hit or hidden. Sequence elements and the game's automatic spawning are listeners.
#include "Logic/ITarget.h"

class ITargetListener {
public:
    virtual ~ITargetListener() = default;
    virtual void NotifyTargetShown(ITarget& source) = 0;
    virtual void NotifyTargetHit(ITarget& source) = 0;
    virtual void NotifyTargetHidden(ITarget& source) = 0;
};
