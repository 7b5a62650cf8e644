#pragma once
// The analytics event types. The value's name is the event name the services receive unless a
// backend translates it.
#include <string_view>

enum class VAEv {
    Generic = 0,
    EarnVirtualCurrency = 1,
    SpendVirtualCurrency = 2,
    DukatTargetHit = 3,
    CampaignEnded = 4,
    CampaignStageStart = 5,
    CampaignStageWin = 6,
    CampaignStageFail = 7,
    CampaignStageRetry = 8,
    SurvivalStageStart = 9,
    SurvivalStageWin = 10,
    SurvivalGameOver = 11,
    SurvivalRestart = 12,
    SurvivalHighScore = 13,
    StoreEnter = 14,
    StoreBallBuy = 15,
    StoreLeave = 16,
    SpecialBallUsed = 17,
    ComboLevelStarted = 18,
    MultiKill = 19,
    AdStart = 20,
    AdComplete = 21,
    AdUnavailable = 22,
};

std::string_view VAEvName(VAEv eventType);
