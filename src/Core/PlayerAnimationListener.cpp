/*
 * Routes a clip event by its name; a kick goes on to the launcher the game manager holds, and
 * unknown names are ignored.
 */
#include "Core/PlayerAnimationListener.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Shooting/BallLauncher.h"

KR_COMPONENT(PlayerAnimationListener);

void PlayerAnimationListener::OnAnimationEvent(std::string_view name) {
    if (name == KickEvent)
        AnimationKick();
    else if (name == "StepEvent")
        StepEvent();
}

void PlayerAnimationListener::AnimationKick() {
    GameManager* gm = GameManager::Existing();
    // Without a manager or a launcher the kick is dropped.
    if (BallLauncher* launcher = gm ? gm->Launcher.Get() : nullptr) launcher->KickContact();
}
