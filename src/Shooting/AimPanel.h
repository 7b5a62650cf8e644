#pragma once
// The screen area that turns finger drags into aim changes. Here it is the registry's vital
// component only; the drag handling, sensitivity and inversion come with the shooting issue.
#include "Core/GameComponent.h"

class AimPanel : public GameComponent {
    KR_GAME_COMPONENT(AimPanel)
public:
    bool SingleInstance() const override { return true; }
};
