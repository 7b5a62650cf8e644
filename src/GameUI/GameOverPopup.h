#pragma once
// Survival's game-over popup: why the run ended, the stage reached and the high score, and for five
// seconds the offer to continue, paying Dukats (a price that grows with every continue of the run)
// or watching a rewarded ad. When the offer runs out the final game-over panel replaces it. The
// five seconds start once the popup has fully appeared and run on real time, so a paused game does
// not stop them.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"

class GameOverPopup : public GameComponent {
    KR_GAME_COMPONENT(GameOverPopup)
public:
    static constexpr float OfferSeconds = 5;
    static constexpr const char* AdReason = "SurvivalContinue";

    // --- configuration ---
    int basePrice = 400;
    Handle<Text> failReason, dukatAmount, timer, highScoreLabel, stageLabel;
    Handle<Button> dukatButton; // pays the price; enabled when the player could afford it at opening
    Handle<Button> adButton;
    Handle<Button> declineButton;   // gives up the offer before its time runs out
    Handle<Button> playAgainButton; // on the final panel: a new run
    Handle<Image> spinner;          // empties with the countdown
    Handle<AudioSource> gameOverAudio;
    AudioClipRef countdownTick; // optional: played on gameOverAudio as each second of the offer runs out
    AudioClipRef finalSting;    // optional: on gameOverAudio as the final panel replaces the offer
    Handle<DynamicUI> continuePanel, realGameOverPanel;

    // --- run-time state ---
    float countdown = OfferSeconds;
    bool countdownRunning = false;
    bool awaitingAd = false;
    bool rewardClaimed = false;

    int Price() const;
    void OnPayDukats();
    void OnWatchAd();
    void OnDecline();
    void OnPlayAgain();

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Start() override;
    void Update() override;
    static void Fields(FieldList<GameOverPopup>& f);

protected:
    void OnStageStart() override;
    void OnGameOver() override;

private:
    void OnFullyShown();
    void ContinueGame();
    void EndOffer();
    void ShowCountdown();

    SdkEvent<>::Subscription adClosed;
    SdkEvent<const AdPlacement&>::Subscription adRewarded;
    SdkEvent<const AdError&>::Subscription adFailed;
};
