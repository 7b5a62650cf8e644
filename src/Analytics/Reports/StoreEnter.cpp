/*
 * Builds the shop-entry event from the shared header, score included, and the play time.
 */
#include "Analytics/Reports/StoreEnter.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

StoreEnter::StoreEnter(const GameManager& gm) : GenericReport(VAEv::StoreEnter) {
    ReportFields::AddHeader(data, gm);
    data.Add("GameplayTime", gm.TotalGameplayTime());
}
