/*
 * Asks the ad network for a rewarded video and reports either outcome to the analytics.
 */
#include "GameUI/RewardedAd.h"

#include "Analytics/Reports/AdStart.h"
#include "Analytics/Reports/AdUnavailable.h"
#include "Analytics/Vornlytics.h"
#include "Core/GameManager.h"
#include "Platform/Sdk/AdNetwork.h"

namespace RewardedAd {
// True means a video was requested, not that a reward will follow. A null game drops just the
// message and the reports.
bool Request(GameManager* game, const char* reason) {
    if (AdNetwork::IsRewardedVideoAvailable()) {
        AdNetwork::ShowRewardedVideo();
        if (game) Vornlytics::Log(::AdStart(*game, reason));
        return true;
    }
    if (game) {
        game->Feedback().Announce("No ads are available right now.", {1, 0, 0, 1}, "", 2);
        Vornlytics::Log(::AdUnavailable(*game, reason));
    }
    return false;
}
} // namespace RewardedAd
