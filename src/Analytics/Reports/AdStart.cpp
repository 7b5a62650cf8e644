/*
 * Builds the ad-start event with the same parameters in the same order as AdComplete, under its
 * own key.
 */
#include "Analytics/Reports/AdStart.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

AdStart::AdStart(const GameManager& gm, const std::string& reason) : GenericReport(VAEv::AdStart) {
    data.Add("AdPurpose", reason);
    ReportFields::AddHeader(data, gm);
    ReportFields::AddRunTotals(data, gm);
}
