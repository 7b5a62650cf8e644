/*
 * Builds the shop-exit event from the header and the visit's own figures.
 */
#include "Analytics/Reports/StoreLeave.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

StoreLeave::StoreLeave(const GameManager& gm, float time, const std::vector<int>& balls, int dukatsSpent)
    : GenericReport(VAEv::StoreLeave) {
    ReportFields::AddHeader(data, gm);
    // Negated like BallPurchase's price: 30 spent goes out as -30.
    data.Add("DukatsDelta", -dukatsSpent);
    data.Add("GameplayTime", gm.TotalGameplayTime());
    data.Add("ShoppingTime", time);
    // The index in balls is the ball type.
    for (size_t i = 0; i < balls.size(); ++i)
        data.Add("BallsPurchased_Type" + std::to_string(i), balls[i]);
}
