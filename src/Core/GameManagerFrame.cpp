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
#include "Logic/HitSequence.h"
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
#include "Platform/SessionLog.h"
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

#include <fmt/format.h>

#include <charconv>
#include <cmath>

// The manager's frame: input, camera yaw, shadows, spawning, telemetry, pause and quit.

// ---- the frame ----

void GameManager::Update() {
    AdoptWrittenSpeed();
    const float realDelta = Time::UnscaledDeltaTime();
    const float delta = Time::DeltaTime();
    // 1. gameplay clock
    totalGameplayTime += realDelta;
    // 2. camera rig yaw
    if (!transitionPhase && !cameraGimmick) StepCameraYaw();
    // 3. back-to-map tooltip
    if (mapTooltipCooldown > 0) {
        mapTooltipCooldown -= realDelta;
        if (mapTooltipCooldown <= 0 && backToMapTooltip) backToMapTooltip->SetActive(false);
    }
    // (a stage that cannot be played waits for its message to be read, then goes back to the map)
    if (leavingBrokenStage && !feedback->IsMessageVisible()) {
        leavingBrokenStage = false;
        LeaveForMap();
        PlayTracking::LeaveViaNext = false; // not on to the next stage: the map shows this one broken
    }
    // 4. stage timer and current effect
    if (stageRunning) {
        stageTime += delta;
        const int rounded = static_cast<int>(std::nearbyint(stageTime));
        if (rounded != lastIntStageTime) TelemetryTick();
        lastIntStageTime = rounded;
        StepEffect(delta);
    }
    // 5. shadow ramp
    if (animatingShadowDistance) {
        shadowPhase += shadowAdjustSpeed * realDelta;
        if (shadowPhase >= 1) {
            Shadows::SetDistance(shadowDistanceTarget);
            animatingShadowDistance = false;
        } else {
            Shadows::SetDistance(shadowDistanceStart +
                                 (shadowDistanceTarget - shadowDistanceStart) * Ease(shadowPhase));
        }
    }
    // 6. debug speed key: debug runs only, and never under the menu (it would undo the pause)
    if (InputSystem& input = Engine::Current().GetInput();
        AppInfo::DebugRun() && !input.PlayKeysHeldBack() && input.GetKeyDown(KeyM)) {
        SessionLog::KeyActedOn(KeyM);
        Time::SetTimeScale(Time::TimeScale() < 1 ? 1.0f : 0.1f);
    }
    // 7. automatic spawning
    if (Mode == GameMode::Survival || endlessSpawning) StepSpawning();
    // 8. campaign: the stage script and its end
    if (Mode == GameMode::ScriptedLevels) {
        if (currentStage) {
            // The controls tutorial belongs to the introduction: the clock waits for the player.
            const float clock = currentStage->TimeElapsed();
            currentStage->Update();
            if (TutorialHoldsClock() && currentStage->TimeElapsed() > clock)
                currentStage->OffsetTimer(clock - currentStage->TimeElapsed());
            if (stageRunning && currentStage->RootSequence)
                AnnounceFailedHitBlocks(*currentStage->RootSequence);
        }
        if (!stageRunning) return;
        if (currentStage && currentStage->IsDone()) CampaignStageEnd();
        return;
    }
    // 9. survival: time first, then score
    if (!stageRunning) return;
    if (stageTime > stageBonusTimeLimit) {
        StopEffect();
        ProgressionEvent(static_cast<int>(GameAnalyticsSdk::ProgressionStatus::Fail), false);
        SurvivalGameOver();
    } else if (StageScore() > scoreStageTarget) {
        SurvivalStageCleared();
    }
}

bool GameManager::AnnounceFailedHitBlocks(const ASeqenceElement& element) {
    bool told = false;
    for (const auto& child : element.Children())
        if (child) told |= AnnounceFailedHitBlocks(*child);
    const auto* hit = dynamic_cast<const HitSequence*>(&element);
    if (!hit || hit->Outcome() != Outcome::Fail) return told;
    if (std::find(failedBlocksTold.begin(), failedBlocksTold.end(), hit) != failedBlocksTold.end())
        return true;
    failedBlocksTold.push_back(hit);
    if (told) return true; // the block inside that failed has said why
    // "2 of 3 needed": the hits the block asked for, of the targets it showed.
    const std::string why =
        fmt::format("Too slow! {} of {} needed", hit->RequiredHits(), hit->MajorTargetsShown());
    feedback->Announce(why, {1, 0.25f, 0.25f, 1}, "WaveFailed", 2);
    if (failReason.empty()) failReason = why; // the first failure is the one that lost the stage
    return true;
}

bool GameManager::TutorialHoldsClock() const {
    return Launcher && Launcher->IsTutorialRunning();
}

// Turns the spinner towards the launcher pivot's heading, using yaw alone, so the pivot's pitch
// never tilts the rig. The angle version of the smoothing takes the short way round: from 350 to
// 10 degrees it turns 20, not 340.
void GameManager::StepCameraYaw() {
    if (!CameraSpinner || !Launcher || !Launcher->cameraPivot) return;
    const float target = YawOf(Launcher->cameraPivot->transform().Rotation());
    const float current = YawOf(CameraSpinner->transform().Rotation());
    const float yaw = Mathf::SmoothDampAngle(current, target, spinVelocity, 0.15f, Time::DeltaTime());
    CameraSpinner->transform().SetRotation(Rotations::AngleAxis(yaw, Vectors::Up));
}

void GameManager::StepSpawning() {
    spawnDelay -= Time::DeltaTime();
    const int shown = endlessSpawning && currentStage && currentStage->RootSequence
                          ? currentStage->RootSequence->TotalTargetsActive()
                          : activeTargets;
    const int spawners = currentRoom ? static_cast<int>(currentRoom->AllSpawners().size()) : 0;
    // Stays below the spawner count by at least one: with 6 spawners and a maximum of 8 the limit
    // is 5, so a spawn needs 4 or fewer targets shown. Without a room the limit is at most -1 and
    // nothing spawns.
    if (spawnDelay < 0 && shown < std::min(spawners - 1, maxActiveTargets) && stageRunning) SpawnNow();
}

void GameManager::LateUpdate() {
    AdoptWrittenSpeed(); // a speed written this frame is held by a pause before the next one runs
    if (startStageQueued) {
        startStageQueued = false;
        StartStage();
    }
}

void GameManager::OnApplicationPause(bool paused) {
    AdNetwork::OnApplicationPause(paused);
    if (telemetry) telemetry->Close();
}

void GameManager::OnApplicationQuit() {
    if (telemetry) telemetry->Close();
}

void GameManager::TelemetryTick() {
    if (telemetry) telemetry->Tick();
}

void GameManager::SetTrigger(int id) {
    if (playerAnimator) playerAnimator->SetTrigger(id);
}

void GameManager::ProgressionEvent(int status, bool withScore) {
    const std::string_view first =
        Mode == GameMode::ScriptedLevels ? std::string_view(sceneName) : "SURVIVAL";
    char stage[16]; // the stage number without a string of its own: this runs in frames
    const auto written = std::to_chars(stage, stage + sizeof stage, stageID);
    std::optional<int> score;
    if (withScore && currentStage) score = currentStage->Grade();
    GameAnalyticsSdk::AddProgressionEvent(static_cast<GameAnalyticsSdk::ProgressionStatus>(status), first,
                                          std::string_view(stage, static_cast<size_t>(written.ptr - stage)),
                                          score);
}

// Gives null for an id outside the list, so callers must test the result.
StageContainer* GameManager::ContainerOf(int id) const {
    return id >= 0 && id < static_cast<int>(stageContainers.size()) ? stageContainers[static_cast<size_t>(id)]
                                                                    : nullptr;
}
