/*
 * Maps an event type to its name through a table indexed by the enum's value.
 */
#include "Analytics/VAEv.h"

#include <array>

namespace {
// Entry i must name the VAEv whose value is i, so a new type needs its name at the same place.
constexpr std::array<std::string_view, 23> names = {
    "Generic",
    "EarnVirtualCurrency",
    "SpendVirtualCurrency",
    "DukatTargetHit",
    "CampaignEnded",
    "CampaignStageStart",
    "CampaignStageWin",
    "CampaignStageFail",
    "CampaignStageRetry",
    "SurvivalStageStart",
    "SurvivalStageWin",
    "SurvivalGameOver",
    "SurvivalRestart",
    "SurvivalHighScore",
    "StoreEnter",
    "StoreBallBuy",
    "StoreLeave",
    "SpecialBallUsed",
    "ComboLevelStarted",
    "MultiKill",
    "AdStart",
    "AdComplete",
    "AdUnavailable",
};
} // namespace

std::string_view VAEvName(VAEv eventType) {
    auto i = static_cast<std::size_t>(eventType);
    // An out-of-range value, a negative one included, reads as Generic.
    return i < names.size() ? names[i] : std::string_view("Generic");
}
