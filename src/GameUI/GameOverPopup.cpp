/*
 * Drives the end of a survival run through two panels: a timed offer to continue, then the final
 * game over. OnGameOver fills the labels and shows the offer, OnFullyShown starts the clock, and
 * Update counts it down. Payment or a rewarded ad leads to ContinueGame, while running out of time
 * or declining leads to EndOffer. The flag countdownRunning separates an offer that is merely
 * visible from one that is running out, and awaitingAd with rewardClaimed ties the ad network's
 * events to a request made here.
 */
#include "GameUI/GameOverPopup.h"

#include "Analytics/Reports/AdComplete.h"
#include "Analytics/Vornlytics.h"
#include "Core/GameManager.h"
#include "GameUI/RewardedAd.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "Scoring/ScoringSystem.h"
#include "Storage/AccountManager.h"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>

KR_COMPONENT(GameOverPopup);

void GameOverPopup::Fields(FieldList<GameOverPopup>& f) {
    f.Add("basePrice", &GameOverPopup::basePrice)
        .Add("failReason", &GameOverPopup::failReason)
        .Add("dukatAmount", &GameOverPopup::dukatAmount)
        .Add("timer", &GameOverPopup::timer)
        .Add("highScoreLabel", &GameOverPopup::highScoreLabel)
        .Add("stageLabel", &GameOverPopup::stageLabel)
        .Add("dukatButton", &GameOverPopup::dukatButton)
        .Add("adButton", &GameOverPopup::adButton)
        .Add("declineButton", &GameOverPopup::declineButton)
        .Add("playAgainButton", &GameOverPopup::playAgainButton)
        .Add("spinner", &GameOverPopup::spinner)
        .Add("gameOverAudio", &GameOverPopup::gameOverAudio)
        .Add("countdownTick", &GameOverPopup::countdownTick)
        .Add("finalSting", &GameOverPopup::finalSting)
        .Add("continuePanel", &GameOverPopup::continuePanel)
        .Add("realGameOverPanel", &GameOverPopup::realGameOverPanel);
}

// With basePrice 400, a recovery count of 0 gives 400, 1 gives 800 and 2 gives 1200. Without a
// game manager the price is basePrice.
int GameOverPopup::Price() const {
    return basePrice * ((GMgr ? GMgr->RecoveryCount() : 0) + 1);
}

void GameOverPopup::Awake() {
    GameComponent::Awake();
    DynamicUI* panel = Panel();
    // The buttons are still bound without a panel, but the countdown then never starts, since only
    // OnFullyShown sets it running.
    if (!panel) {
        Log::Error("GameOverPopup on '{}' has no DynamicUI panel", gameObject()->Path());
    } else {
        Handle<GameOverPopup> self(this);
        panel->FullyShown.AddListener([self] {
            if (GameOverPopup* p = self.Get()) p->OnFullyShown();
        });
    }
    Handle<GameOverPopup> self(this);
    // The inner handler copies both the Handle and the method pointer, so it stays valid after
    // Awake returns and does nothing once the popup is gone.
    auto bind = [&](Handle<Button>& button, void (GameOverPopup::*handler)()) {
        if (button)
            button->OnClick.AddListener([self, handler] {
                if (GameOverPopup* p = self.Get()) (p->*handler)();
            });
    };
    bind(dukatButton, &GameOverPopup::OnPayDukats);
    bind(adButton, &GameOverPopup::OnWatchAd);
    bind(declineButton, &GameOverPopup::OnDecline);
    bind(playAgainButton, &GameOverPopup::OnPlayAgain);
    // The labels the game over fills take their texts without growing then.
    for (Text* label : {failReason.Get(), dukatAmount.Get(), stageLabel.Get(), highScoreLabel.Get()})
        if (label) label->ReserveText(32);
}

void GameOverPopup::Start() {
    // Of the rewarded video's events only the reward, the close and a failure change the offer.
    adRewarded = AdNetwork::RewardedVideoRewarded().Subscribe([this](const AdPlacement&) {
        if (awaitingAd) rewardClaimed = true;
    });
    // The game continues at the close and not at the reward, so it does not resume behind the
    // video. Both flags are cleared first, so a second close event cannot continue the run again.
    adClosed = AdNetwork::RewardedVideoClosed().Subscribe([this] {
        if (!awaitingAd || !rewardClaimed) return;
        awaitingAd = rewardClaimed = false;
        ContinueGame();
        if (GMgr) Vornlytics::Log(::AdComplete(*GMgr, AdReason));
    });
    adFailed = AdNetwork::RewardedVideoShowFailed().Subscribe([](const AdError& e) {
        Log::Error("GameOverPopup: the rewarded video failed to show (error {}: {})", e.Code, e.Description);
    });
}

void GameOverPopup::OnStageStart() {
    if (DynamicUI* p = Panel()) p->Hide();
}

void GameOverPopup::OnGameOver() {
    if (!GMgr) return;
    // Read once, so the price on the label and the test that enables the button agree.
    const int price = Price();
    if (failReason) failReason->SetText(GMgr->AnyBalls() ? "Ran out of time..." : "Ran out of balls...");
    if (dukatAmount) dukatAmount->SetText(std::to_string(price));
    if (dukatButton) dukatButton->Interactable = AccountManager::Dukats() >= price;
    // SurvivalStage counts from 0, so its value 0 is shown as "Stage 1".
    if (stageLabel) stageLabel->SetText("Stage " + std::to_string(GMgr->SurvivalStage() + 1));
    const int score = GMgr->Scoring() ? GMgr->Scoring()->Score() : 0;
    if (highScoreLabel) {
        char text[32];
        // format_to_n writes no terminating zero, so the length is passed on with the text below.
        const auto made = fmt::format_to_n(text, sizeof text, "High score: {}", AccountManager::HighScore());
        // Nothing scored is no record, even on a fresh save whose high score is 0.
        const bool record = score > 0 && score >= AccountManager::HighScore();
        highScoreLabel->SetText(record ? std::string_view("NEW HIGH SCORE!")
                                       : std::string_view(text, made.size));
    }
    if (gameOverAudio) gameOverAudio->Play();
    // Stopped before the panel appears, so the offer stands at its full time until OnFullyShown.
    countdownRunning = false;
    if (DynamicUI* p = Panel()) p->Show();
    // An earlier game over may have left the final panel up and the offer hidden, so both are set
    // back without animation.
    if (continuePanel) continuePanel->InstantShow();
    if (realGameOverPanel) realGameOverPanel->InstantHide();
    countdown = OfferSeconds;
    ShowCountdown();
}

void GameOverPopup::OnFullyShown() {
    countdownRunning = true;
    countdown = OfferSeconds;
}

// Rounding up keeps a started second on display: 4.2 seconds left shows 5 with the spinner at
// 0.84, and 0.3 still shows 1.
void GameOverPopup::ShowCountdown() {
    if (timer) timer->SetText(std::to_string(static_cast<int>(std::ceil(countdown))));
    if (spinner) spinner->FillAmount = countdown / OfferSeconds;
}

void GameOverPopup::Update() {
    if (!continuePanel || !continuePanel->IsShown()) return;
    ShowCountdown();
    if (!countdownRunning) return;
    const float before = countdown;
    countdown -= Time::UnscaledDeltaTime();
    // A tick sounds when the rounded-up number drops, as from 4.01 to 3.99, where 5 becomes 4.
    // Reaching 0 is left out because EndOffer plays its own sound.
    if (countdown > 0 && std::ceil(countdown) < std::ceil(before) && countdownTick && gameOverAudio)
        gameOverAudio->PlayOneShot(countdownTick);
    if (countdown <= 0) EndOffer();
}

// Reached when the time runs out and when the player declines. Update draws before it subtracts,
// so its last drawing still shows time left; the zero is therefore set here.
void GameOverPopup::EndOffer() {
    countdown = 0;
    if (timer) timer->SetText("0");
    if (spinner) spinner->FillAmount = 0;
    countdownRunning = false;
    if (continuePanel) continuePanel->Hide();
    if (realGameOverPanel) realGameOverPanel->Show();
    if (gameOverAudio) gameOverAudio->PlayOneShot(finalSting);
}

void GameOverPopup::OnPayDukats() {
    GameManager::PlayClick();
    // The Dukats and whatever the continue stores go to the file in one save.
    AccountManager::Change trade;
    // Pay makes the final decision, as the button's state dates from the opening. A refused
    // payment leaves the countdown as it was.
    if (AccountManager::Pay(Price())) {
        ContinueGame();
        GameManager::GA_DukatsCheck("PayToContinue",
                                    "Survival_" + std::to_string(GMgr ? GMgr->StageID() : 0));
        return;
    }
    if (GMgr) GMgr->Feedback().Announce("Can't afford it!", {1, 0, 0, 1}, "", 2);
    Haptics::Vibrate();
}

void GameOverPopup::OnWatchAd() {
    GameManager::PlayClick();
    // Stopped for good: whatever the ad does, the offer then waits for the player.
    countdownRunning = false;
    // Waiting before the show: the network may answer at once, inside the call.
    awaitingAd = true;
    // A refused request clears the flag so that an unrelated reward is not counted. The clock
    // stays stopped, and the player can still pay, decline or ask for an ad again.
    if (!RewardedAd::Request(GMgr, AdReason)) awaitingAd = false;
}

void GameOverPopup::OnDecline() {
    GameManager::PlayClick();
    // Once the offer is out of sight, another press must not run EndOffer and its sound again.
    if (continuePanel && continuePanel->IsVisible()) EndOffer();
}

void GameOverPopup::OnPlayAgain() {
    GameManager::PlayClick();
    // A new run: the scene starts over behind the clapperboard, as the scoring system reloads it.
    if (GMgr && GMgr->Scoring()) {
        GMgr->Scoring()->Reload();
        return;
    }
    // Without a scoring system the active scene is loaded again directly by its name.
    Engine& e = Engine::Current();
    e.LoadScene(e.ActiveScene().Name());
}

// Shared by payment and ad. The game is paused with no ramp while the run is recovered, then
// released with a ramp of 1. Half the stage's bonus time limit goes to RecoverGame, so a limit of
// 60 passes 30. Stopping the countdown first keeps the offer from expiring while the popup is
// leaving.
void GameOverPopup::ContinueGame() {
    if (!GMgr) return;
    countdownRunning = false;
    GMgr->Feedback().Announce("Carry on!", {1, 1, 0, 1}, "", 2);
    GMgr->PauseTheGame(true, 0);
    if (DynamicUI* p = Panel()) p->Hide();
    GMgr->RecoverGame(GMgr->stageBonusTimeLimit * 0.5f, 10);
    GMgr->PauseTheGame(false, 1);
}
