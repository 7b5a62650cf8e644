/*
 * Builds the stage-end event from the header and the counts of this stage alone, where
 * AddRunTotals would give those of the whole run.
 */
#include "Analytics/Reports/StageEnd.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Storage/AccountManager.h"

StageEnd::StageEnd(const GameManager& gm)
    : GenericReport(gm.Mode == GameMode::ScriptedLevels ? VAEv::CampaignStageWin : VAEv::SurvivalStageWin) {
    ReportFields::AddHeader(data, gm);
    data.Add("DukatsDelta", Util::SaturatingSub(AccountManager::Dukats(), gm.StageStartDukats()));
    data.Add("TimeElapsed", gm.StageTime());
    data.Add("TargetsSpawned", gm.StageTargetsSpawned());
    for (int t = 0; t < gm.BallTypes(); ++t) {
        // The false flag asks for the stage's counts; AddRunTotals passes true for the run's.
        data.Add("BallShots_Type" + std::to_string(t), gm.GetBallsShot(t, false));
        data.Add("BallHits_Type" + std::to_string(t), gm.GetBallsHit(t, false));
    }
    data.Add("GameplayTime", gm.TotalGameplayTime());
}
