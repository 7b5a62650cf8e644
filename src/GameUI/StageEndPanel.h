#pragma once
// The campaign's stage-end panel. After a normal stage it shows the grade's title and up to three
// stars one after another, with retry and next; after a bonus stage it counts up the Dukats earned,
// and its retry costs a rewarded ad. The panel itself is the component's UI (its first child), so
// the component stays active and registered while the panel is hidden.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Text.h"

#include <string>
#include <vector>

class StageEndPanel : public GameComponent {
    KR_GAME_COMPONENT(StageEndPanel)
public:
    static constexpr float StarDelay = 0.25f;     // game time before the first star
    static constexpr float StarSpacing = 0.25f;   // real time between stars
    static constexpr float CountUpSeconds = 1.5f; // real time of the bonus count-up
    static constexpr const char* AdReason = "RetryBonus";

    // --- configuration (scene) ---
    Handle<Text> title;
    Handle<Text> breakdown; // optional: what the play came to, and why it failed or what a star more needs
    Handle<Button> retry, next;
    Handle<GameObject> starsBackground, starsForeground;
    Handle<Text> dukatLabel;
    Handle<GameObject> adIcon;
    Handle<DynamicUI> titleAnimation;
    std::vector<Handle<DynamicUI>> starAnimation; // three, each star with its sound source
    Handle<AudioSource> countUpAudio;             // optional: its clip ticks, rising, as the Dukats count up
    static constexpr double CountTickSpacing = 0.07; // real seconds between two count-up ticks
    // The verdict, as the title lands after the stars or the bonus count ends: the win for a pass
    // (also without stars) or Dukats earned; the loss for a failure, a pass without a single hit or
    // a bonus that earned nothing. The source ducks the ambience under it.
    Handle<AudioSource> stingAudio;
    AudioClipRef winSting, lossSting;
    // Indexed by grade + 1 (-1 failed .. 3 stars).
    std::vector<std::string> GradeMessages{"DEFEAT", "PASSABLE", "GOOD", "GREAT!", "PERFECT!"};
    std::vector<Color> GradeColors{Color(1, 0, 0, 1), Color(0.5f, 0.5f, 0.5f, 1), Color(0, 1, 1, 1),
                                   Color(1, 235 / 255.0f, 4 / 255.0f, 1), Color(0, 1, 0, 1)};

    // --- run-time state ---
    bool awaitingAd = false;
    bool rewardClaimed = false;

    void OnRetry();
    void OnNext();

    // The title for a normal stage's result: the grade's, except that a pass without a single hit
    // is not praised.
    std::string TitleFor(int grade, int hits) const;
    // "Score 1200 · 5 hits · 9 balls · 0:23 left", then why it failed, or what the next star needs.
    static std::string Breakdown(const Stage& stage, int stageScore, const std::string& failReason);

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    static void Fields(FieldList<StageEndPanel>& f);

protected:
    void OnStageStart() override;
    void OnStageEnd() override;

private:
    Routine StarSequence(float initialDelay, float spacing);
    Routine CountUp(int target);
    bool BonusStage() const;
    void RestartAndHide();
    void PlaceButtons(bool both);
    void PlaySting(bool won);

    Vec2 retryHome{0, 0}, nextHome{0, 0}; // the buttons' places when both are offered
    bool homesKnown = false;
    SdkEvent<>::Subscription adClosed;
    SdkEvent<const AdPlacement&>::Subscription adRewarded;
    SdkEvent<const AdError&>::Subscription adFailed;
};
