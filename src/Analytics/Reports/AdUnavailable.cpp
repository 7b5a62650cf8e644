/*
 * Builds the ad-unavailable event from the purpose, the shared header with the score and the run
 * totals, in that sending order.
 */
#include "Analytics/Reports/AdUnavailable.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

AdUnavailable::AdUnavailable(const GameManager& gm, const std::string& reason)
    : GenericReport(VAEv::AdUnavailable) {
    data.Add("AdPurpose", reason);
    ReportFields::AddHeader(data, gm);
    ReportFields::AddRunTotals(data, gm);
}
