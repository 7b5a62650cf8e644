/*
 * Remembers the scoring system whose GlobalMultiplier it sets to 2, so the stop returns that same
 * one to 1.
 */
#include "GameEffects/DoubleScoreEffect.h"

#include "Core/GameManager.h"
#include "Scoring/ScoringSystem.h"

void DoubleScoreEffect::StartEffect(GameManager& gmgr) {
    scoring.Reset(gmgr.Scoring());
    if (ScoringSystem* s = scoring.Get()) s->GlobalMultiplier = 2;
}

void DoubleScoreEffect::StopEffect(GameManager&) {
    if (ScoringSystem* s = scoring.Get()) s->GlobalMultiplier = 1;
    scoring.Reset();
}
