/*
 * Builds the event for leaving the shop, appending the shared header first and the counts per ball
 * type last.
 */
#include "Analytics/Reports/StoreLeave.h"

#include "Analytics/Reports/ReportFields.h"
#include "Core/GameManager.h"
#include "Storage/AccountManager.h"

#include <fmt/format.h>

#include <string_view>

StoreLeave::StoreLeave(const GameManager& gm, float time, const std::vector<int>& balls, int dukatsSpent)
    : GenericReport(VAEv::StoreLeave) {
    ReportFields::AddHeader(data, gm);
    data.Add("DukatsDelta", -dukatsSpent);
    data.Add("GameplayTime", gm.TotalGameplayTime());
    data.Add("ShoppingTime", time);
    for (size_t i = 0; i < balls.size(); ++i) {
        char key[40];
        // made.size is the untruncated length; "BallsPurchased_Type" has 19 characters, so even a
        // 20-digit index fits in 40.
        const auto made = fmt::format_to_n(key, sizeof key, "BallsPurchased_Type{}", i);
        data.Add(std::string_view(key, made.size), balls[i]);
    }
}
