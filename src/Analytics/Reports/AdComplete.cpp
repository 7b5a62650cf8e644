/*
 * Fills the ad-complete event at construction: the purpose goes first, then the shared header and
 * the run totals.
 */
#include "Analytics/Reports/AdComplete.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

AdComplete::AdComplete(const GameManager& gm, const std::string& reason) : GenericReport(VAEv::AdComplete) {
    data.Add("AdPurpose", reason);
    ReportFields::AddHeader(data, gm);
    ReportFields::AddRunTotals(data, gm);
}
