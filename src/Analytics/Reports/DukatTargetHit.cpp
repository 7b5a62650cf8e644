/*
 * Builds the Dukat bonus event from the place, the score and both Dukat figures.
 */
#include "Analytics/Reports/DukatTargetHit.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Storage/AccountManager.h"

DukatTargetHit::DukatTargetHit(const GameManager& gm, int dukats) : GenericReport(VAEv::DukatTargetHit) {
    // AddHeader would give the same first four keys but put Dukats ahead of DukatsGained, changing
    // the sending order.
    data.Add("GameMode", Util::EnumName(gm.Mode));
    data.Add("StageID", ReportFields::StageID(gm));
    data.Add("StageKey", gm.StageKey());
    data.Add("Score", ReportFields::Score(gm));
    data.Add("DukatsGained", dukats);
    data.Add("Dukats", AccountManager::Dukats());
    data.Add("GameplayTime", gm.TotalGameplayTime());
}
