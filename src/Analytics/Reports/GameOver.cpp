/*
 * Builds the loss event: scripted levels send CampaignStageFail, every other mode
 * SurvivalGameOver, both with the header and run totals.
 */
#include "Analytics/Reports/GameOver.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

GameOver::GameOver(const GameManager& gm)
    : GenericReport(gm.Mode == GameMode::ScriptedLevels ? VAEv::CampaignStageFail : VAEv::SurvivalGameOver) {
    ReportFields::AddHeader(data, gm);
    ReportFields::AddRunTotals(data, gm);
}
