/*
 * Shows how a scripted stage ended and acts on the retry and next buttons. OnStageEnd fills in the
 * texts and then starts one routine: StarSequence after a normal stage, CountUp after a bonus
 * stage, and both finish with the sting. A normal retry restarts at once. A bonus retry asks for
 * an ad and leaves the restart to the ad events subscribed in Awake, with awaitingAd and
 * rewardClaimed carrying the state between them. OnStageStart stops the running routine and hides
 * the panel.
 */
#include "GameUI/StageEndPanel.h"

#include "Analytics/Reports/AdComplete.h"
#include "Analytics/Vornlytics.h"
#include "Core/GameManager.h"
#include "GameUI/GoalLine.h"
#include "GameUI/RewardedAd.h"
#include "GameUI/StageSlider.h"
#include "Logic/Grade.h"
#include "Logic/Stage.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Time.h"
#include "Platform/UI/RectTransform.h"
#include "Storage/AccountManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

KR_COMPONENT(StageEndPanel);

void StageEndPanel::Fields(FieldList<StageEndPanel>& f) {
    f.Add("title", &StageEndPanel::title)
        .Add("breakdown", &StageEndPanel::breakdown)
        .Add("retry", &StageEndPanel::retry)
        .Add("next", &StageEndPanel::next)
        .Add("starsBackground", &StageEndPanel::starsBackground)
        .Add("starsForeground", &StageEndPanel::starsForeground)
        .Add("dukatLabel", &StageEndPanel::dukatLabel)
        .Add("adIcon", &StageEndPanel::adIcon)
        .Add("titleAnimation", &StageEndPanel::titleAnimation)
        .Add("starAnimation", &StageEndPanel::starAnimation)
        .Add("countUpAudio", &StageEndPanel::countUpAudio)
        .Add("stingAudio", &StageEndPanel::stingAudio)
        .Add("winSting", &StageEndPanel::winSting)
        .Add("lossSting", &StageEndPanel::lossSting)
        .Add("GradeMessages", &StageEndPanel::GradeMessages)
        .Add("GradeColors", &StageEndPanel::GradeColors);
}

void StageEndPanel::Awake() {
    GameComponent::Awake();
    if (!Panel()) Log::Error("StageEndPanel on '{}' has no DynamicUI panel", gameObject()->Path());
    // The listeners hold a handle instead of a plain pointer, so a click that comes after the
    // panel is gone finds null and does nothing.
    Handle<StageEndPanel> self(this);
    if (retry)
        retry->OnClick.AddListener([self] {
            if (StageEndPanel* p = self.Get()) p->OnRetry();
        });
    if (next)
        next->OnClick.AddListener([self] {
            if (StageEndPanel* p = self.Get()) p->OnNext();
        });
    // The reward is only noted here; the restart waits for the video to close. Without awaitingAd,
    // a video requested elsewhere would count as this panel's.
    adRewarded = AdNetwork::RewardedVideoRewarded().Subscribe([this](const AdPlacement&) {
        if (awaitingAd) rewardClaimed = true;
    });
    adClosed = AdNetwork::RewardedVideoClosed().Subscribe([this] {
        // Closed without the reward: the panel stays as it is, so the player can try again.
        if (!awaitingAd || !rewardClaimed) return;
        // Both flags are cleared before the restart, so a repeated close event cannot restart the
        // stage again.
        awaitingAd = rewardClaimed = false;
        RestartAndHide();
        if (GMgr) Vornlytics::Log(::AdComplete(*GMgr, AdReason));
    });
    adFailed = AdNetwork::RewardedVideoShowFailed().Subscribe([](const AdError& e) {
        Log::Error("StageEndPanel: the rewarded video failed to show (error {}: {})", e.Code, e.Description);
    });
}

bool StageEndPanel::BonusStage() const {
    const Stage* s = CurrentStage();
    return s && s->BonusLevel;
}

void StageEndPanel::OnStageStart() {
    // A retry during the stars or the count-up ends them with the panel.
    StopAllRoutines();
    if (DynamicUI* p = Panel()) p->Hide();
}

void StageEndPanel::OnStageEnd() {
    DynamicUI* panel = Panel();
    // Outside scripted mode this panel stays hidden; survival has a stage-end panel of its own.
    if (!ScriptedMode()) {
        if (panel) panel->Hide();
        return;
    }
    if (panel) panel->Show();
    auto setActive = [](Handle<GameObject>& o, bool on) {
        if (o) o->SetActive(on);
    };
    if (!BonusStage()) {
        setActive(adIcon, false);
        if (dukatLabel) dukatLabel->gameObject()->SetActive(false);
        setActive(starsBackground, true);
        setActive(starsForeground, true);
        const Stage* stage = CurrentStage();
        // Having no stage counts as a failure: grade -1 picks the first title and colour and
        // offers no next button.
        const int g = stage ? stage->Grade() : -1;
        const int hits = stage && stage->RootSequence ? stage->RootSequence->TargetsHit() : 0;
        // Shifts the grade to a list index: -1 becomes 0 and 3 becomes 4. The lists can be set in
        // the scene, hence the size check before the colour is read.
        const size_t at = static_cast<size_t>(std::clamp(g + 1, 0, 4));
        if (title) {
            title->SetText(TitleFor(g, hits));
            if (at < GradeColors.size()) title->Color = GradeColors[at];
        }
        if (breakdown) {
            breakdown->gameObject()->SetActive(stage != nullptr);
            if (stage)
                breakdown->SetText(
                    Breakdown(*stage, GMgr ? GMgr->StageScore() : 0, GMgr ? GMgr->StageFailReason() : ""));
        }
        // Title and stars may still be showing from an earlier stage end. They are hidden without
        // a transition so that StarSequence can bring them in again.
        if (titleAnimation) titleAnimation->InstantHide();
        for (Handle<DynamicUI>& star : starAnimation)
            if (star) star->InstantHide();
        if (retry) retry->Interactable = true;
        if (next) next->Interactable = g >= 0;
        // A failed stage has no way on: RETRY stands alone where the two buttons were.
        PlaceButtons(g >= 0);
        // A routine left over from an earlier stage end would otherwise drive the same stars and
        // sting alongside the new one.
        StopAllRoutines();
        StartRoutine(StarSequence(StarDelay, StarSpacing));
        return;
    }
    // Brings back the next button and the retry button's own place, which a failed stage may have
    // changed.
    PlaceButtons(true);
    if (breakdown) breakdown->gameObject()->SetActive(false);
    setActive(adIcon, true);
    if (dukatLabel) {
        dukatLabel->gameObject()->SetActive(true);
        dukatLabel->SetText("0");
    }
    setActive(starsBackground, false);
    setActive(starsForeground, false);
    if (title) {
        title->SetText("YOU EARNED:");
        title->Color = Color::White();
    }
    if (titleAnimation) titleAnimation->InstantShow();
    if (retry) retry->Interactable = true;
    if (next) next->Interactable = true;
    StopAllRoutines();
    // The earnings are the balance now less the balance at the stage's start: 1250 after 1200
    // counts up to 50.
    StartRoutine(CountUp(AccountManager::Dukats() - (GMgr ? GMgr->StageStartDukats() : 0)));
}

// Grade 0 with no hits reads "NO HITS"; grade 0 with two hits takes index 1, by default
// "PASSABLE". A list too short for the grade gives an empty title.
std::string StageEndPanel::TitleFor(int grade, int hits) const {
    if (grade == 0 && hits == 0) return "NO HITS";
    const size_t at = static_cast<size_t>(std::clamp(grade + 1, 0, 4));
    return at < GradeMessages.size() ? GradeMessages[at] : std::string();
}

std::string StageEndPanel::Breakdown(const Stage& stage, int stageScore, const std::string& failReason) {
    const int hits = stage.RootSequence ? stage.RootSequence->TargetsHit() : 0;
    std::string text = fmt::format(
        "Score {} \u00B7 {} \u00B7 {} used", stageScore, hits == 1 ? "1 hit" : fmt::format("{} hits", hits),
        stage.BallShots == 1 ? "1 ball" : fmt::format("{} balls", stage.BallShots));
    if (stage.TimerMode != StageTimerMode::Disabled && stage.TimeLimit > 0)
        text +=
            " \u00B7 " +
            StageSlider::Countdown(static_cast<int>(stage.TimeLimit - stage.TimeElapsed())) + // as the clock
            " left";
    const int g = stage.Grade();
    // A failed stage gets its reason, or a general sentence if none was given. A pass below three
    // stars gets the next goal, and a pass with three stars gets no second line.
    if (stage.Outcome() != Outcome::Success) {
        text += "\n" + (failReason.empty() ? std::string("The stage was not passed") : failReason);
    } else if (g < 3) {
        // The next star the play could have had, as the goal line put it.
        for (int k = g + 1; k <= 3; ++k) {
            const Grade& need = stage.Grades[static_cast<size_t>(k)];
            // A star that cannot be earned is passed over: at grade 1, with the second star
            // impossible, the line names what the third one needs. If none is left, no line is
            // added.
            if (need.Impossible) continue;
            const std::string words = GoalLine::Requirement(need);
            text += fmt::format("\nNext star needs {}", words.empty() ? "any play" : words);
            break;
        }
    }
    return text;
}

void StageEndPanel::PlaceButtons(bool both) {
    RectTransform* r = retry ? retry->GetComponent<RectTransform>() : nullptr;
    RectTransform* n = next ? next->GetComponent<RectTransform>() : nullptr;
    // The homes are read once, before the first move. Read later, they could record the midpoint
    // as the retry button's home. Both buttons must exist, as the midpoint needs both: homes at x
    // -100 and 100 put a lone retry at 0.
    if (!homesKnown && r && n) {
        retryHome = r->AnchoredPosition;
        nextHome = n->AnchoredPosition;
        homesKnown = true;
    }
    if (next) next->gameObject()->SetActive(both);
    if (r && homesKnown)
        r->AnchoredPosition = both ? retryHome : Vec2{(retryHome.x + nextHome.x) / 2, retryHome.y};
}

Routine StageEndPanel::StarSequence(float initialDelay, float spacing) {
    const int g = CurrentStage() ? CurrentStage()->Grade() : -1;
    co_await WaitSeconds{initialDelay};
    for (int i = 0; i < 3; ++i) {
        // The pause comes before the grade check, so with one or two stars the title lands one
        // spacing after the last star. With three it lands together with the third, and with none
        // right after the initial delay.
        if (i > 0) co_await WaitRealtime{spacing};
        if (i >= g) break;
        if (static_cast<size_t>(i) >= starAnimation.size() || !starAnimation[static_cast<size_t>(i)])
            continue;
        DynamicUI* star = starAnimation[static_cast<size_t>(i)].Get();
        star->Show();
        if (auto* sound = star->GetComponent<AudioSource>()) sound->Play();
    }
    if (titleAnimation) titleAnimation->Show();
    // A pass without a single hit is not praised by the title, nor by the sting.
    const Stage* stage = CurrentStage();
    const int hits = stage && stage->RootSequence ? stage->RootSequence->TargetsHit() : 0;
    PlaySting(g > 0 || (g == 0 && hits > 0));
}

void StageEndPanel::PlaySting(bool won) {
    if (AudioSource* s = stingAudio.Get()) s->PlayOneShot(won ? winSting : lossSting);
}

Routine StageEndPanel::CountUp(int target) {
    const std::string finalText = std::to_string(target);
    if (dukatLabel) dukatLabel->SetText("0");
    int shown = 0;
    float phase = 0;
    double lastTick = -1;
    for (;;) {
        co_await NextFrame{};
        // Real time, so the count keeps its length when game time is slowed or stopped.
        phase += Time::UnscaledDeltaTime() / CountUpSeconds;
        if (phase >= 1) {
            // The last step writes the exact target instead of a rounded value, and the sting
            // follows it.
            if (dukatLabel) dukatLabel->SetText(finalText);
            PlaySting(target > 0);
            co_return;
        }
        // Starts fast and slows towards the end: halfway through, eased is 0.75, so a target of
        // 100 already shows 75.
        const float eased = 1 - (1 - phase) * (1 - phase);
        // nearbyint rounds halves to even in the default rounding mode.
        const int value = static_cast<int>(std::nearbyint(static_cast<double>(target) * eased));
        if (value != shown) {
            shown = value;
            if (dukatLabel) dukatLabel->SetText(std::to_string(value));
            AudioSource* tick = countUpAudio.Get();
            const double now = Time::RealtimeSinceStartup();
            // The number may change every frame, but the ticks keep a minimum distance so they do
            // not run together. The pitch climbs from about 1 towards 1.5 with the count.
            if (tick && tick->Clip && now - lastTick >= CountTickSpacing) {
                lastTick = now;
                tick->Pitch = 1 + 0.5f * eased;
                tick->PlayOneShot(tick->Clip);
            }
        }
    }
}

// The panel is hidden only if the manager accepts the restart; otherwise it stays, with its
// buttons still usable.
void StageEndPanel::RestartAndHide() {
    if (GMgr && GMgr->RestartStage())
        if (DynamicUI* p = Panel()) p->Hide();
}

void StageEndPanel::OnRetry() {
    GameManager::PlayClick();
    if (!BonusStage()) {
        RestartAndHide();
        return;
    }
    // Waiting before the show: the network may answer at once, inside the call.
    awaitingAd = true;
    // With no video to wait for, the flag is taken back, so later ad events are not mistaken for
    // this request.
    if (!RewardedAd::Request(GMgr, AdReason)) awaitingAd = false;
}

void StageEndPanel::OnNext() {
    GameManager::PlayClick();
    if (DynamicUI* p = Panel()) p->Hide();
    if (GMgr) GMgr->OnNextStage();
}
