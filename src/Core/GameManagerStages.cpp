/*
 * Takes a stage from start to finish and stores what must outlast it. StartStage resets the
 * per-stage state, starts currentStage and notes the score and dukats held at that point, which
 * RestartStage later puts back. The stage ends through CampaignStageEnd, SurvivalStageCleared or
 * SurvivalGameOver, which clear stageRunning; RecoverGame sets it again without a fresh start.
 * Campaign grades are stored under the key LevelKey builds, the same one OnNextStage reads to tell
 * a first run from a later one.
 */
#include "Core/GameManager.h"
#include "Core/GameManagerHelpers.h"

#include "Analytics/Reports/GameOver.h"
#include "Analytics/Reports/StageEnd.h"
#include "Analytics/Reports/StageRestart.h"
#include "Analytics/Reports/StageStart.h"
#include "Analytics/Reports/StoreEnter.h"
#include "Analytics/Vornlytics.h"
#include "Core/ContainerCollection.h"
#include "Core/GameComponent.h"
#include "Core/StageContainer.h"
#include "Core/TelemetryRecorder.h"
#include "Core/Util.h"
#include "GameEffects/AGameEffect.h"
#include "Logic/StageIterationUtils.h"
#include "Platform/Animator.h"
#include "Platform/AppInfo.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Application.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Display.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Sdk/AdConfig.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "ProgressionScene/LevelData.h"
#include "ProgressionScene/PlayTracking.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Shooting/BallProjectile.h"
#include "Shop/ShopContainer.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <charconv>
#include <cmath>

// Stage lifecycle: start, campaign and survival ends, game over and recovery, saving.

// ---- stage lifecycle ----

Routine GameManager::FirstStage() {
    co_await WaitSeconds{1};
    StartStage();
}

// currentStage, currentRoom and stageID must be chosen before the call, as RestartStage does. With
// no stage to start it returns before the counters are touched, though BeforeStageStart has
// already run.
void GameManager::StartStage() {
    if (BeforeStageStart) BeforeStageStart();
    if (!currentStage) {
        if (const StageScriptError* error = ScriptErrorOf(stageID))
            RefuseBrokenStage(*error);
        else
            Log::Error("GameManager: there is no stage to start");
        return;
    }
    // RestartStage takes these counts off the global totals before it gets here. Zeroed any
    // earlier, the abandoned try would stay in the totals.
    std::fill(stageBallsShot.begin(), stageBallsShot.end(), 0);
    std::fill(stageBallsHit.begin(), stageBallsHit.end(), 0);
    InputEnabled = true;
    ShootingEnabled = true;
    stageTargetsSpawned = 0;
    maxActiveTargets = DefaultMaxActiveTargets;
    BallTTL = DefaultBallTTL;

    // A win opens this stage's gates, so a replay has to close them again.
    if (Mode == GameMode::ScriptedLevels) {
        if (StageContainer* c = ContainerOf(stageID))
            for (auto& gate : c->gates)
                if (gate) gate->TransitionTo("Closed", 0.5f);
        if (currentRoom) currentRoom->ResetProps(0.1f);
    }

    activeTargets = 0;
    StopEffect();
    stageTime = 0;
    failReason.clear();
    failedBlocksTold.clear();
    // StopManagerRoutines can cut RampSpeed off before it lowers this flag itself; left up, it
    // would keep IsTimescalingAvailable false.
    speedRamping = false;
    // Rises by 1000 with survivalStage: 5000 at 0, 8000 at 3.
    scoreStageTarget = survivalStage * 1000 + 5000;
    if (Launcher) Launcher->ResetLauncher();

    currentStage->Start(retryMode);
    stageStartedEvent.Raise();

    stageRunning = true;
    // Read after currentStage->Start, so any points given there belong to the baseline and not to
    // StageScore.
    stageStartScore = scoringSystem ? scoringSystem->Score() : 0;
    stageStartDukats = AccountManager::Dukats();

    // Picks a moment between a quarter and 0.6 of the time limit, cut to a whole number: a limit
    // of 60 gives 15 to 36.
    if (Mode == GameMode::Survival)
        effectSpawnTime =
            static_cast<int>(Random::Range(0.25f * stageBonusTimeLimit, 0.6f * stageBonusTimeLimit));
    effectSpawned = false;

    PlayTracking::LastInGameplay = Mode == GameMode::ScriptedLevels ? stageID + stageAnchor : -1;

    TelemetryTick();
    SaveData(true);
    if (shop) shop->Hide();
    Vornlytics::Log(::StageStart(*this));
    if (VibrationOn(Pref::VibrationFeedback)) Haptics::MediumImpact();
    ProgressionEvent(static_cast<int>(GameAnalyticsSdk::ProgressionStatus::Start), false);
}

// Input and shooting are switched off here, so the player needs a way out: either the message is
// shown, or ShowMessage returns false and the manager leaves for the map at once.
void GameManager::RefuseBrokenStage(const StageScriptError& error) {
    stageRunning = false;
    endlessSpawning = false;
    InputEnabled = false;
    ShootingEnabled = false;
    Log::Error("Stage {} cannot be played: {}", stageID, error.Text());
    stageScriptFailedEvent.Raise();
    // The player reads why, then goes back to the map, where this stage's marker shows it is broken.
    leavingBrokenStage = true;
    if (!feedback->ShowMessage("This stage cannot be played.\n" + error.File + ", line " +
                               std::to_string(error.Line) + ":\n" + error.Message)) {
        leavingBrokenStage = false;
        LeaveForMap();
        PlayTracking::LeaveViaNext = false;
    }
}

void GameManager::CampaignStageEnd() {
    StopEffect();
    endlessSpawning = false;
    // From here on OnBackToCampaign no longer puts dukats back to stageStartDukats, so what the
    // stage earned is kept.
    stageRunning = false;
    stageEndedEvent.Raise();
    if (VibrationOn(Pref::VibrationFeedback)) Haptics::MediumImpact();
    SaveData(true);
    Vornlytics::Log(::StageEnd(*this));
    if (telemetry) {
        telemetry->Tick();
        telemetry->Flush();
    }
    if (currentStage->Outcome() == Outcome::Success) {
        failReason.clear();
        const int grade = currentStage->Grade();
        if (!sceneName.empty()) {
            // The default of -1 lets a first grade of 0 be stored. After that only a better grade
            // is written: with 2 stored, 1 changes nothing and 3 replaces it.
            const std::string& key = StageKey();
            if (UserData::GetInt(key, -1) < grade) {
                UserData::SetInt(key, grade);
                UserData::Save();
                Log::Info("Updated progression for '{}' to {}", key, grade);
            }
        }
        if (grade == 3) {
            feedback->AnnounceStock("WinStagePerfected");
            if (confettiCannons) {
                Vec3 at = playerAnimator
                              ? playerAnimator->transform()->Position()
                              : (ShootingSpot ? ShootingSpot->transform().Position() : Vectors::Zero);
                at.y = 0;
                const Quat rot = currentRoom ? currentRoom->transform()->Rotation() : Rotations::Identity();
                GameObject* confetti = GetScene()->Instantiate(*confettiCannons, at, rot);
                confetti->transform().SetLocalScale(Vec3(0.5f));
            }
        } else {
            feedback->AnnounceStock("WinStageRegular");
        }
        SetTrigger(animSuccess);
        // The last stage leads nowhere, so its gates stay as they are: of 5 stages, IDs 0 to 3
        // open theirs and 4 does not.
        if (stageID < static_cast<int>(loadedStages.size()) - 1)
            if (StageContainer* c = ContainerOf(stageID))
                for (auto& gate : c->gates)
                    if (gate) gate->TransitionTo("Open", 1);
        const Vec3 player = playerAnimator
                                ? playerAnimator->transform()->Position()
                                : (ShootingSpot ? ShootingSpot->transform().Position() : Vectors::Zero);
        StartRoutine(DoCameraSpin(player, 3, 0.5f, 0.3f, false));
        GA_DukatsCheck("StageEndCampaign", StageKey());
        ProgressionEvent(static_cast<int>(GameAnalyticsSdk::ProgressionStatus::Complete), true);
    } else {
        // A reason set during play is kept. Otherwise reaching the limit counts as the cause only
        // if the timer mode makes it a failure.
        if (failReason.empty())
            failReason = currentStage->TimerMode == StageTimerMode::FailAtTheEnd &&
                                 currentStage->TimeElapsed() >= currentStage->TimeLimit
                             ? "Time is up!"
                             : "No star was earned";
        feedback->AnnounceStock("StageFailed");
        SetTrigger(animFail);
        ProgressionEvent(static_cast<int>(GameAnalyticsSdk::ProgressionStatus::Fail), false);
    }
}

void GameManager::SurvivalStageCleared() {
    StopEffect();
    endlessSpawning = false;
    stageRunning = false;
    if (VibrationOn(Pref::VibrationFeedback)) Haptics::MediumImpact();
    stageEndedEvent.Raise();
    SaveData(true);
    Vornlytics::Log(::StageEnd(*this));
    if (telemetry) {
        telemetry->Tick();
        telemetry->Flush();
    }
    feedback->AnnounceStock("WinStagePerfected");
    SetTrigger(animSuccess);
    if (currentRoom)
        for (TargetSpawner* s : currentRoom->AllSpawners())
            s->HideTarget(0);
    ProgressionEvent(static_cast<int>(GameAnalyticsSdk::ProgressionStatus::Complete), false);
}

// Leaves stageTime and ballCounts as they stand, so RecoverGame can top them up and carry on.
void GameManager::SurvivalGameOver() {
    AccountManager::CheckHighScore(scoringSystem ? scoringSystem->Score() : 0);
    AccountManager::CheckStage(survivalStage);
    if (scoringSystem) scoringSystem->CrowdBoo();
    SetTrigger(animFail);
    endlessSpawning = false;
    stageRunning = false;
    gameOverEvent.Raise();
    TelemetryTick();
    if (VibrationOn(Pref::VibrationEffects)) Haptics::HeavyImpact();
    Vornlytics::Log(::GameOver(*this));
}

// Guarantees at least minBasicBalls of ball type 0 and at least minTime on the clock, without
// taking away more than that. With a limit of 60 and a minTime of 15, a stageTime of 58 goes back
// to 45, while 20 stays 20. StartStage is not run, so the score baseline and shot counts carry on.
void GameManager::RecoverGame(float minTime, int minBasicBalls) {
    ballCounts[0] = std::max(ballCounts[0], minBasicBalls);
    AutoSwitchBalls();
    stageTime = std::min(stageTime, stageBonusTimeLimit - minTime);
    stageRunning = true;
    stageStartedEvent.Raise();
    ++recoveryCount;
}

// Writes the ball stock only in survival or while shopping. In a campaign stage outside the shop
// the call does nothing, so balls used there do not reach the account.
void GameManager::SaveData(bool includeBalls) {
    if (!includeBalls || !(Mode == GameMode::Survival || shoppingMode)) return;
    for (size_t id = 0; id < ballCounts.size(); ++id)
        AccountManager::SetBallCount(static_cast<int>(id), ballCounts[id]);
}

const std::string& GameManager::StageKey() const {
    static const std::string survival = "SURVIVAL";
    return Mode == GameMode::Survival ? survival : LevelKey(stageID);
}

// Stage 12 of a scene named Arena gives "progression.levels.Arena_12". The reference is to one
// shared buffer that the next call overwrites, so copy the string if two keys are needed at once.
// StageKey passes on the same buffer in the campaign.
const std::string& GameManager::LevelKey(int stage) const {
    levelKey.assign("progression.levels.");
    levelKey += sceneName;
    levelKey += '_';
    char digits[16];
    // to_chars adds no terminator, so its end pointer bounds the append; 16 characters are ample
    // for a 32-bit int with its sign.
    levelKey.append(digits, std::to_chars(digits, digits + sizeof digits, stage).ptr);
    return levelKey;
}

int GameManager::StageScore() const {
    return (scoringSystem ? scoringSystem->Score() : 0) - stageStartScore;
}

// False during a pause ramp, while RampSpeed is writing the scale each frame, and also when time
// stands still.
bool GameManager::IsTimescalingAvailable() const {
    return !speedRamping && Time::TimeScale() > 0;
}
