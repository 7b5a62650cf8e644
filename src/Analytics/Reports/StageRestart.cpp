/*
 * Builds the restart event, CampaignStageRetry for scripted levels and SurvivalRestart otherwise,
 * with the header, play time and ball stock.
 */
#include "Analytics/Reports/StageRestart.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

StageRestart::StageRestart(const GameManager& gm)
    : GenericReport(gm.Mode == GameMode::ScriptedLevels ? VAEv::CampaignStageRetry : VAEv::SurvivalRestart) {
    ReportFields::AddHeader(data, gm);
    data.Add("GameplayTime", gm.TotalGameplayTime());
    ReportFields::AddBallStock(data, gm);
}
