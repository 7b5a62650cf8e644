/*
 * Tells the game to end its effect, then finishes at once.
 */
#include "Logic/Commands/StopEffect.h"

#include "Logic/IStageContext.h"

void StopEffect::InternalStart() {
    Game().StopEffect();
}
