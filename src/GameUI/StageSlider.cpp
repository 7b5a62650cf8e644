/*
 * Follows the stage's time and score frame by frame and turns them into a countdown, bars, a pulse
 * and a glow. OnStageStart decides whether the stage needs a clock and switches the component, its
 * bars and its panel to match. Update compares the new values with lastSecond and lastScore to
 * find the moments that beep or flash, so both are stored only after those checks.
 */
#include "GameUI/StageSlider.h"

#include "Core/GameManager.h"
#include "GameUI/DynamicUI.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

#include <algorithm>
#include <cstdio>

KR_COMPONENT(StageSlider);

void StageSlider::Fields(FieldList<StageSlider>& f) {
    f.Add("timeSlider", &StageSlider::timeSlider)
        .Add("scoreSlider", &StageSlider::scoreSlider)
        .Add("timeWarning", &StageSlider::timeWarning)
        .Add("countdownLabel", &StageSlider::countdownLabel)
        .Add("scoreGlow", &StageSlider::scoreGlow)
        .Add("beepSource", &StageSlider::beepSource)
        .Add("glowColor", &StageSlider::glowColor);
}

std::string StageSlider::Countdown(int seconds) {
    // An overrun clock reads 0:00. The largest int gives 35791394:07, which fits the buffer.
    seconds = std::max(0, seconds);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

bool StageSlider::IsNeeded() const {
    if (!GMgr) return false;
    if (SurvivalMode()) return true;
    const Stage* stage = CurrentStage();
    return stage && stage->TimerMode != StageTimerMode::Disabled;
}

void StageSlider::Awake() {
    GameComponent::Awake();
    // The default glowColor has alpha 0, so the glow stays invisible until the score changes.
    if (scoreGlow) scoreGlow->Color = glowColor;
    SetWarningScale(0);
    SetEnabled(false);
}

void StageSlider::SetWarningScale(float s) {
    warningScale = s;
    if (timeWarning) timeWarning->transform().SetLocalScale({s, s, s});
}

void StageSlider::OnStageStart() {
    SetWarningScale(0);
    const bool needed = IsNeeded();
    SetEnabled(needed);
    if (timeSlider) timeSlider->gameObject()->SetActive(needed);
    if (scoreSlider) scoreSlider->gameObject()->SetActive(needed && SurvivalMode());
    // Starting from the present score keeps points already on the board from flashing as a gain.
    lastScore = GMgr ? GMgr->StageScore() : 0;
    if (auto* panel = static_cast<DynamicUI*>(UI.Get())) panel->ChangeState(needed);
}

void StageSlider::Update() {
    if (!GMgr) return;
    auto* panel = static_cast<DynamicUI*>(UI.Get());
    // 1. out of the way while the camera travels
    if (GMgr->InTransition()) {
        // The checks keep Hide from being called again while the panel is already on its way out.
        if (panel && panel->IsVisible() && !panel->IsHiding()) panel->Hide();
        return;
    }
    if (panel && (panel->IsHidden() || panel->IsHiding())) panel->Show();
    // 2. the time left, in whole seconds
    const Stage* stage = CurrentStage();
    const bool survival = SurvivalMode();
    const float limit = survival ? GMgr->stageBonusTimeLimit : (stage ? stage->TimeLimit : 0);
    const float t = survival ? GMgr->StageTime() : (stage ? stage->TimeElapsed() : 0);
    // The cast drops the fraction: with a limit of 60 and 50.5 elapsed, 9.5 becomes 9 and the
    // first beep sounds, just under ten seconds before the end.
    const int secs = static_cast<int>(limit - t);
    // 3. the last ten seconds beep
    if (secs < lastSecond && secs <= 9) {
        SetWarningScale(1);
        if (beepSource) beepSource->Play();
    }
    // 4. the countdown
    if (secs != lastSecond && countdownLabel) countdownLabel->SetText(Countdown(secs));
    // 5. the warning icon shrinks back
    SetWarningScale(warningScale * 0.95f);
    lastSecond = secs;
    // 6. the time bar fills as time passes
    if (timeSlider) timeSlider->SetValueWithoutNotify(limit > 0 ? Mathf::Clamp01(t / limit) : 1.0f);
    // 7. the score bar eases towards the stage's score over its target
    const int score = GMgr->StageScore();
    // OnStageStart leaves this bar inactive outside survival, which skips the easing.
    if (scoreSlider && scoreSlider->gameObject()->ActiveSelf()) {
        const float target = GMgr->scoreStageTarget > 0
                                 ? Mathf::Clamp01(static_cast<float>(score) / GMgr->scoreStageTarget)
                                 : 1.0f;
        const float v = scoreSlider->Value;
        // Each frame covers a tenth of the remaining gap: from 0 towards 1 the bar reads 0.1,
        // 0.19, 0.271.
        scoreSlider->SetValueWithoutNotify(v + 0.1f * (target - v));
    }
    // 8. the score glow flashes on a gain and fades
    if (scoreGlow) {
        // Fading comes before the check, so the frame of a change shows full alpha, then 0.9, then
        // 0.81.
        scoreGlow->Color.a *= 0.9f;
        if (score != lastScore) scoreGlow->Color.a = 1;
    }
    lastScore = score;
}
