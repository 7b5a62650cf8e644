#pragma once
// The one way the panels ask for a rewarded video: shown when the network has one (true, the caller
// then waits for its events), otherwise the player is told and the analytics hear why (false).
class GameManager;

namespace RewardedAd {
bool Request(GameManager* game, const char* reason);
}
