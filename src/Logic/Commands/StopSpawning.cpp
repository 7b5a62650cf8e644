/*
 * Ends endless spawning, then sets the target limit to 10, replacing one set by "Max".
 */
#include "Logic/Commands/StopSpawning.h"

#include "Logic/IStageContext.h"

namespace {
constexpr int defaultMaxActiveTargets = 10;
}

void StopSpawning::InternalStart() {
    Game().StopEndlessSpawning();
    Game().SetMaxActiveTargets(defaultMaxActiveTargets);
}
