/*
 * Appends the parameters that several reports share, in sending order; EventData::Add throws on a
 * repeated key, so a report must not also add one of a helper's keys itself.
 */
#include "Analytics/Reports/ReportFields.h"

#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Scoring/ScoringSystem.h"
#include "Storage/AccountManager.h"

#include <algorithm>

int ReportFields::StageID(const GameManager& gm) {
    if (gm.Mode == GameMode::Survival) return gm.SurvivalStage() + 1;
    // A negative stageAnchor counts as 0: anchor -1 with StageID 2 gives 3, anchor 10 gives 13.
    return std::max(GameManager::stageAnchor, 0) + gm.StageID() + 1;
}

int ReportFields::Score(const GameManager& gm) {
    // Without a scoring system the score is reported as 0.
    return gm.Scoring() ? gm.Scoring()->Score() : 0;
}

void ReportFields::AddHeader(EventData& data, const GameManager& gm, bool withScore) {
    data.Add("GameMode", Util::EnumName(gm.Mode));
    data.Add("StageID", StageID(gm));
    data.Add("StageKey", gm.StageKey());
    if (withScore) data.Add("Score", Score(gm));
    data.Add("Dukats", AccountManager::Dukats());
}

void ReportFields::AddRunTotals(EventData& data, const GameManager& gm) {
    data.Add("DukatsDelta", AccountManager::Dukats() - gm.GlobalStartDukats());
    data.Add("TargetsSpawned", gm.GlobalTargetsSpawned());
    for (int t = 0; t < gm.BallTypes(); ++t) {
        // Shots and hits alternate by type: BallShots_Type0, BallHits_Type0, BallShots_Type1 and
        // so on.
        data.Add("BallShots_Type" + std::to_string(t), gm.GetBallsShot(t, true));
        data.Add("BallHits_Type" + std::to_string(t), gm.GetBallsHit(t, true));
    }
    data.Add("GameplayTime", gm.TotalGameplayTime());
}

void ReportFields::AddBallStock(EventData& data, const GameManager& gm) {
    for (int t = 0; t < gm.BallTypes(); ++t)
        data.Add("BallCount_Type" + std::to_string(t), gm.GetBallCount(t));
}
