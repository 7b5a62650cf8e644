/*
 * Turns hits into score, combo progress, extra balls and popups, and keeps the on-screen score in
 * step. AddScore changes realScore at once and queues a popup; Update then moves displayScore
 * after it, ends stale combos, reports when no ball is left and shows the queued popups one at a
 * time. Ball launches and destructions feed flyingBalls, which keeps the player alive after the
 * stock runs out. Times are read from the stage clock through Now, while the pulse and the popup
 * spacing count frames.
 */
#include "Scoring/ScoringSystem.h"

#include "Core/GameManager.h"
#include "Core/Util.h"
#include "GameUI/StarsRatingController.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Time.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"
#include "Shooting/BallLauncher.h"

#include <algorithm>
#include <charconv>
#include <limits>

KR_COMPONENT(ScoringSystem);

void ScoringSystem::Fields(FieldList<ScoringSystem>& f) {
    f.Add("scoreDisplay", &ScoringSystem::scoreDisplay)
        .Add("starsRating", &ScoringSystem::starsRating)
        .Add("popupTemplate", &ScoringSystem::popupTemplate)
        .Add("dukatsTemplate", &ScoringSystem::dukatsTemplate)
        .Add("timeTemplate", &ScoringSystem::timeTemplate)
        .Add("sndScoreIncrement", &ScoringSystem::sndScoreIncrement)
        .Add("sndTimeIncrement", &ScoringSystem::sndTimeIncrement)
        .Add("sndComboBoost", &ScoringSystem::sndComboBoost)
        .Add("sndComboLoss", &ScoringSystem::sndComboLoss)
        .Add("sndAudioCheer", &ScoringSystem::sndAudioCheer)
        .Add("sndCrowdBoo", &ScoringSystem::sndCrowdBoo)
        .Add("sndCrowdCheers", &ScoringSystem::sndCrowdCheers);
}

namespace {
void Play(const Handle<AudioSource>& source) {
    if (source) source->Play();
}
} // namespace

float ScoringSystem::Now() const {
    return GMgr ? GMgr->StageTime() : 0;
}

bool ScoringSystem::HasBalls() const {
    return GMgr && (GMgr->InfiniteBalls() || GMgr->AnyBalls());
}

// A ball in flight still counts, so the last shot can score before the balls are reported as used
// up.
bool ScoringSystem::Alive() const {
    return HasBalls() || flyingBalls > 0;
}

int ScoringSystem::BallsRemaining() const {
    return GMgr ? GMgr->SelectedBallsCount() : 0;
}

// Share of the combo window still left, from 1 right after a hit down to 0. At step 0 the window
// is 5 seconds, so 2 seconds after a hit it returns 0.6. FailSafe combos do not time out and stay
// at 1.
float ScoringSystem::ComboFade() const {
    if (GMgr && GMgr->ComboMode == ComboMode::FailSafe) return 1;
    return 1 - Mathf::Clamp01((Now() - lastHit) / comboCooldowns[static_cast<size_t>(comboStep)]);
}

// Does nothing outside an active stage. The score uses the combo step as it stood before this hit;
// a step gained here pays off from the next hit on.
void ScoringSystem::AddScore(int score, int balls, int sequential, Vec3 worldPos, int dukats, float seconds) {
    if (!GMgr || !GMgr->StageActive()) return;
    // Holds for any hit that finds the score at zero, so it can happen again after a reset.
    if (realScore == 0) {
        if (GMgr->AutoAnnouncements && GMgr->Mode != GameMode::ScriptedLevels)
            GMgr->Feedback().AnnounceStock("FirstBlood");
        CrowdCheer();
    }
    // Multiplied in 64 bits and then clamped, since the product can exceed an int before the
    // saturating add gets its turn.
    const long long product = static_cast<long long>(score) * GlobalMultiplier * ComboMultiplier();
    const int total = static_cast<int>(
        std::clamp<long long>(product, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    realScore = Util::SaturatingAdd(realScore, total);
    if (!GMgr->InfiniteBalls()) GMgr->AddBalls(0, balls);
    addScale += 0.4f;
    ApplyScale();
    // Reclaims the shown entries instead of letting the vector grow: with 32 slots full and 10
    // already shown, 22 move to the front. When nothing has been shown yet, the vector has to
    // reallocate.
    if (popupQueue.size() == popupQueue.capacity() && popupHead > 0) {
        popupQueue.erase(popupQueue.begin(), popupQueue.begin() + static_cast<std::ptrdiff_t>(popupHead));
        popupHead = 0;
    }
    // The global factor is divided out again because the popup receives it separately: 100 points
    // at combo factor 2 and global factor 2 add 400, and the popup gets 200 with multiplier 2.
    popupQueue.emplace_back(worldPos, total / GlobalMultiplier, dukats, seconds, GlobalMultiplier);
    // Each new hit restarts the wait, so the queue holds back while hits arrive on successive
    // frames.
    popupCooldown = 2;
    if (total >= 1) Play(sndScoreIncrement);
    if (seconds > 0) Play(sndTimeIncrement);

    const float now = Now();
    // Only the first hit of a chain raises the combo count. Later ones still refresh lastHit below
    // and so keep the combo alive.
    if (sequential <= 1) {
        const bool counts = GMgr->ComboMode == ComboMode::FailSafe ||
                            now - lastHit <= comboCooldowns[static_cast<size_t>(comboStep)] ||
                            comboCount == 0;
        if (counts) {
            ++comboCount;
            // Both sides are relative to the current step, so the steps are reached at 5, 15, 30,
            // 70 and 150 counted hits. At step 1, for example, 15 - 5 meets the target of 10. The
            // limit of 5 keeps comboStep a valid index into the combo tables.
            if (CurrentComboCount() >= CurrentComboTarget() && comboStep < 5) {
                Play(sndComboBoost);
                ++comboStep;
                if (GMgr->AutoAnnouncements && GMgr->ComboMode != ComboMode::Off)
                    GMgr->Feedback().AnnounceStock("Combo" + std::to_string(comboStep));
                CrowdCheer();
            }
        }
    }
    lastHit = now;
    if (sequential >= 2) {
        if (GMgr->AutoAnnouncements) {
            // A longer chain within half a second overwrites the number and restarts the delay, so
            // a double that becomes a triple is announced once, as the triple.
            multiKillCooldown = 0.5f;
            maxMultiKill = sequential;
        }
        CrowdCheer();
    }
}

// At most one cheer in three seconds of stage time. The starting value of -1000 lets the first
// cheer through even at time zero.
void ScoringSystem::CrowdCheer() {
    const float now = Now();
    if (now <= lastCheer + 3) return;
    lastCheer = now;
    if (sndAudioCheer && !sndCrowdCheers.empty())
        sndAudioCheer->PlayOneShot(
            sndCrowdCheers[static_cast<size_t>(Random::Range(0, static_cast<int>(sndCrowdCheers.size())))]);
}

void ScoringSystem::CrowdBoo() {
    if (sndAudioCheer && sndCrowdBoo) sndAudioCheer->PlayOneShot(sndCrowdBoo);
}

// Stock and flight change together, so launching the last ball never leaves a frame in which Alive
// is false. Each launch needs a matching NotifyBallDestroy, or the player would stay alive with no
// ball left.
void ScoringSystem::NotifyBallLaunch() {
    if (GMgr) GMgr->AddBalls(GMgr->SelectedBallID(), -1);
    ++flyingBalls;
}

void ScoringSystem::NotifyBallDestroy() {
    --flyingBalls;
}

void ScoringSystem::Start() {
    popupQueue.reserve(32); // a burst of hits well beyond what the popups show at once
    for (const Handle<GameObject>* t : {&popupTemplate, &dukatsTemplate, &timeTemplate})
        if (GameObject* original = t->Get()) GetScene()->Prewarm(*original, PopupReserve);
}

void ScoringSystem::Update() {
    // 1. the counter runs towards the score
    if (displayScore != realScore) {
        // Covers a quarter of the gap each frame: 100 points behind moves 25. The minimum of 1 is
        // needed because a gap of 3 divides to 0 and the counter would never arrive.
        if (displayScore < realScore)
            displayScore += std::max(1, (realScore - displayScore) / 4);
        else
            displayScore -= std::max(1, (displayScore - realScore) / 4);
        RefreshDisplay();
    }
    // 2. the pulse decays
    addScale *= 0.9f;
    ApplyScale();
    // 3. combo timeout
    if (GMgr && GMgr->ComboMode == ComboMode::On && comboCount > 0 &&
        Now() - lastHit > comboCooldowns[static_cast<size_t>(comboStep)]) {
        // Runs only in ComboMode::On. The hit count is saved before it is cleared, so
        // LastComboHits can still report the lost combo.
        Play(sndComboLoss);
        lastComboHits = comboCount;
        comboCount = 0;
        comboStep = 0;
    }
    // 4. out of balls
    if (GMgr && !Alive()) GMgr->NotifyBallsDepleted();
    // 5. multi-kill announcement
    if (maxMultiKill > 0) {
        multiKillCooldown -= Time::DeltaTime();
        if (multiKillCooldown <= 0) {
            if (GMgr) GMgr->Feedback().AnnounceStock("Kill" + std::to_string(std::clamp(maxMultiKill, 2, 6)));
            maxMultiKill = 0;
        }
    }
    // 6. popups, one hit's worth every third frame
    if (popupCooldown > 0) {
        // Returns from Update, so any step that must run every frame belongs above this one.
        --popupCooldown;
        return;
    }
    if (!popupQueue.empty()) ShowNextPopup();
}

void ScoringSystem::ShowNextPopup() {
    // Copied, not referenced, because the clear below destroys the stored entry. The caller makes
    // sure the queue is not empty; popupHead is then a valid index.
    const PopupEntry entry = popupQueue[popupHead++];
    if (popupHead == popupQueue.size()) {
        popupQueue.clear();
        popupHead = 0;
    }
    popupCooldown = 2;
    if (!GMgr) return;
    IGameFeedback& ui = GMgr->Feedback();
    Camera* camera = GMgr->MainCamera.Get();
    Scene* scene = GetScene();
    // Staggers the popups of one hit: with dukats they start at 0, the score at 0.8 and the time
    // at 1.6; without dukats the score starts at 0 and the time at 0.8.
    const float delay = entry.Dukats > 0 ? 0.8f : 0.0f;
    auto spawn = [&](const Handle<GameObject>& original) -> GameObject* {
        if (!original) return nullptr;
        GameObject* copy = scene->Spawn(*original, entry.Position, Rotations::Identity());
        FacePopup(*copy);
        return copy;
    };
    if (GameObject* p = spawn(popupTemplate)) ui.StartPopup(*p, entry.Score, delay, camera, entry.Multiplier);
    if (entry.Dukats > 0)
        if (GameObject* p = spawn(dukatsTemplate)) ui.StartPopup(*p, entry.Dukats, 0, camera, 1);
    if (entry.Seconds > 0)
        if (GameObject* p = spawn(timeTemplate)) ui.StartTimePopup(*p, entry.Seconds, delay + 0.8f, camera);
}

void ScoringSystem::FacePopup(GameObject& popup) const {
    BallLauncher* launcher = GMgr ? GMgr->Launcher.Get() : nullptr;
    if (!launcher) return;
    const Vec3 eye = launcher->RestingPosition();
    Transform& t = popup.transform();
    const Vec3 towards = eye - t.Position();
    // A popup at the launcher's own position has no direction to normalize, so it keeps its
    // rotation.
    if (glm::length(towards) < 1e-5f) return;
    // Text meshes face away from their forward axis: look at the camera, then half a turn.
    t.SetRotation(Rotations::LookRotation(Vectors::Normalized(towards), Vectors::Up) *
                  Rotations::AngleAxis(180, Vectors::Up));
}

void ScoringSystem::ApplyScale() {
    if (scoreDisplay) scoreDisplay->gameObject()->transform().SetLocalScale(Vec3(1 + addScale));
}

void ScoringSystem::RefreshDisplay() {
    // A stage with scoring shows the star bar in place of the number, the same choice OnStageStart
    // makes when it switches the two objects.
    Stage* stage = GMgr ? GMgr->CurrentStage() : nullptr;
    if (stage && stage->ScoringEnabled) {
        SetStarRating();
        return;
    }
    if (!scoreDisplay) return;
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, displayScore);
    scoreText.assign(buffer, end);
    if (scoreDisplay->GetText() != scoreText) scoreDisplay->SetText(scoreText);
}

// Finds the first grade that is neither reached nor impossible and fills the bar towards it; with
// none left the bar is full. Without a stage it returns 0 and leaves the bar alone.
float ScoringSystem::SetStarRating() {
    Stage* stage = GMgr ? GMgr->CurrentStage() : nullptr;
    if (!stage) return 0;
    float fill = 1;
    for (int i = 0; i < 4; ++i) {
        const Grade& g = stage->Grades[static_cast<size_t>(i)];
        if (g.IsSatisfiedFor(*stage) || g.Impossible) continue;
        const int previous = i == 0 ? 0 : stage->Grades[static_cast<size_t>(i - 1)].Points;
        const float shown = static_cast<float>(displayScore - GMgr->StageStartScore());
        // Each grade after the first spans a third of the bar. For index 2 with 200 points before
        // it, 300 asked and 250 shown, the fill is 1/3 + 50/300 = 0.5. Index 0 starts at -1/3, so
        // the clamp keeps the bar empty until the first grade is met.
        fill = (i - 1) / 3.0f;
        // A grade that asks no more points than the one before (targets or balls only) has no
        // point progress to show; dividing by its zero span would fill the bar with infinity.
        if (g.Points > previous)
            fill += (shown - previous) / (3.0f * static_cast<float>(g.Points - previous));
        fill = Mathf::Clamp01(fill);
        break;
    }
    if (starsRating) starsRating->FillAmount = fill;
    return fill;
}

void ScoringSystem::Reset(bool keepScore, bool, bool keepCombo) {
    flyingBalls = 0;
    if (!keepScore) {
        realScore = displayScore = 0;
        if (starsRating) starsRating->FillAmount = 0;
    }
    // Restarts the combo window, so a combo that is kept does not expire from time spent before
    // the reset.
    lastHit = Now();
    if (!keepCombo) comboCount = comboStep = lastComboHits = 0;
    addScale = 0;
    lastCheer = -1000;
    multiKillCooldown = 0;
    maxMultiKill = 0;
}

// Sets both scores so that the counter does not run. Update redraws only while they differ, hence
// the explicit refresh.
void ScoringSystem::ResetScoreTo(int resetScore) {
    realScore = displayScore = resetScore;
    RefreshDisplay();
}

// Refuses without changing anything when the score is too low; a price equal to the score is
// accepted. Only realScore drops, and the counter runs down to it in Update.
bool ScoringSystem::PayWithScore(int price) {
    if (realScore < price) return false;
    realScore -= price;
    addScale -= 0.2f;
    ApplyScale();
    return true;
}

void ScoringSystem::Reload() {
    // Captures nothing and looks up the engine and the active scene when it runs, which may be
    // after the clapperboard has closed.
    auto reload = [] {
        Engine& e = Engine::Current();
        e.LoadScene(e.ActiveScene().Name());
    };
    if (GMgr)
        GMgr->Feedback().CloseClapperboardThen(reload);
    else
        reload();
}

void ScoringSystem::OnStageStart() {
    Stage* stage = CurrentStage();
    const bool stars = stage && stage->ScoringEnabled;
    if (starsRating) starsRating->gameObject()->SetActive(stars);
    if (scoreDisplay) scoreDisplay->gameObject()->SetActive(!stars);
}
