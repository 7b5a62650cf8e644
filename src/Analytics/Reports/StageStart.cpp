/*
 * Builds the stage-start event, its key chosen by game mode, with the ball count of each type
 * last, after the header and play time.
 */
#include "Analytics/Reports/StageStart.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

StageStart::StageStart(const GameManager& gm)
    : GenericReport(gm.Mode == GameMode::ScriptedLevels ? VAEv::CampaignStageStart
                                                        : VAEv::SurvivalStageStart) {
    ReportFields::AddHeader(data, gm);
    data.Add("GameplayTime", gm.TotalGameplayTime());
    ReportFields::AddBallStock(data, gm);
}
