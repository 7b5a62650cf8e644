/*
 * The game manager does all the work; this only passes on the effect's duration.
 */
#include "GameEffects/HideAllEffect.h"

#include "Core/GameManager.h"

void HideAllEffect::StartEffect(GameManager& gmgr) {
    gmgr.HideAll(Duration());
}
