#pragma once
// Sits on the player character beside its animator and takes the events of its clips: the kick's
// contact ("AnimationKick") is the moment the held ball leaves the foot, so it tells the launcher;
// steps need no reaction from the game.
#include "Platform/Animator.h"
#include "Platform/Component.h"

class PlayerAnimationListener : public Component, public AnimationEventReceiver {
public:
    static constexpr const char* KickEvent = "AnimationKick";

    void AnimationKick();
    void StepEvent() {}

    void OnAnimationEvent(std::string_view name) override;
};
