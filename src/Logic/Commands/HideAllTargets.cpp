/*
 * Asks the game to hide its targets, then finishes at once.
 */
#include "Logic/Commands/HideAllTargets.h"

#include "Logic/IStageContext.h"

void HideAllTargets::InternalStart() {
    Game().HideAll(0);
}
