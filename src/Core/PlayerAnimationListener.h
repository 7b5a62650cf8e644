#pragma once
// Sits on the player character to receive its animation events; the kick and step events need no
// reaction from the game.
#include "Platform/Component.h"

class PlayerAnimationListener : public Component {
public:
    void AnimationKick() {}
    void StepEvent() {}
};
