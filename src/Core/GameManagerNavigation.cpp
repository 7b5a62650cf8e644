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
#include "Targets/AutoDespawner.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <cmath>

// Stage navigation, shop visits and pause.

// ---- navigation and pause ----

void GameManager::StopManagerRoutines() {
    StopAllRoutines();
    speedRampRoutine.Clear();
    cameraGimmick = false;
    // A pause on its way in or out lands where it was going: an open menu keeps the game stopped.
    pauseFactor = pauseWanted ? 0.0f : 1.0f;
    SetGameSpeed(1);
}

bool GameManager::RestartStage() {
    StopManagerRoutines();
    if (currentRoom) {
        try {
            // Reported before the clean-up and the roll-back below, while the manager still holds
            // the state of the abandoned attempt.
            Vornlytics::Log(::StageRestart(*this));
        } catch (...) {
            // A report must never stop the restart.
        }
        Log::Info("CLEANUP NEEDED!");
        feedback->HideMessage();
        if (Launcher) Launcher->ClearCurrentBall();
        std::vector<BallProjectile*> balls;
        GetScene()->FindAll(balls, true);
        for (BallProjectile* b : balls)
            GetScene()->Destroy(b->gameObject());
        for (TargetSpawner* s : currentRoom->AllSpawners())
            s->InstantDiscard();
        feedback->DestroyAllPopups();
        // Wreck pieces and other leftovers of the stage would otherwise tumble on into the retry.
        std::vector<AutoDespawner*> leftovers;
        GetScene()->FindAll(leftovers, true);
        // Leftovers with a parent are spared; just the loose ones at the top level are destroyed.
        for (AutoDespawner* d : leftovers)
            if (d->IsAlive() && !d->transform()->Parent()) GetScene()->Destroy(d->gameObject());
        StopEffect();
    }
    ++restarts;
    for (size_t t = 0; t < ballCounts.size(); ++t) {
        // Takes the abandoned attempt out of the running totals, so its shots are not counted
        // along with the retry's: 40 shots in all with 12 in this stage go back to 28.
        globalBallsShot[t] -= stageBallsShot[t];
        globalBallsHit[t] -= stageBallsHit[t];
    }
    stageTargetsSpawned = 0;
    if (retryMode == StageIteration::LaterRunFirstTime) retryMode = StageIteration::LaterRunRetry;
    if (retryMode == StageIteration::FirstRunFirstTime) retryMode = StageIteration::FirstRunRetry;
    AccountManager::SetDukats(stageStartDukats);
    if (scoringSystem) scoringSystem->ResetScoreTo(stageStartScore);
    if (stageID >= 0 && stageID < static_cast<int>(loadedStages.size())) {
        currentStage = loadedStages[static_cast<size_t>(stageID)].get();
        currentRoom = rooms[static_cast<size_t>(stageID)];
        SetupStartingPosition(currentRoom->ShootingSpot.Get());
    }
    StartStage();
    ResetCamera();
    return true;
}

// Relies on the double-press rule in OnBackToCampaign: the first call records the time, and the
// second finds less than half a second gone and leaves.
void GameManager::LeaveForMap() {
    PlayTracking::LeaveViaNext = true;
    // The second press confirms the first.
    OnBackToCampaign();
    OnBackToCampaign();
}

bool GameManager::OnNextStage() {
    StopManagerRoutines();
    const int stages = static_cast<int>(loadedStages.size());
    if (stages == 0) return false;
    if (Mode == GameMode::ScriptedLevels) {
        if (stageID >= stages - 1) {
            if (!shopAtEnd || !currentStage || !StageIterationUtils::IsFirstRun(currentStage->RetryMode()))
                LeaveForMap();
            else if (!shoppingMode)
                GoToShop();
            return false;
        }
        ++stageID;
        if (!launchLevels.empty() && static_cast<size_t>(stageID) < launchLevels.size() &&
            loadedStages[static_cast<size_t>(stageID)] &&
            loadedStages[static_cast<size_t>(stageID)]->BonusLevel &&
            launchLevels[static_cast<size_t>(stageID)].HasStars()) {
            LeaveForMap();
            return false;
        }
    } else {
        ++survivalStage;
        stageID = (stageID + 1) % stages;
        if (ballCounts[0] > 0) selectedBallType = 0;
    }
    currentStage = loadedStages[static_cast<size_t>(stageID)].get();
    currentRoom = rooms[static_cast<size_t>(stageID)];

    const int n = static_cast<int>(rooms.size());
    if (n > 3) {
        currentRoom->Unfreeze();
        SpawnerRoom* following = rooms[static_cast<size_t>((stageID + 1) % n)];
        following->Freeze(true);
        if (Mode == GameMode::ScriptedLevels) following->gameObject()->SetActive(true);
    }

    const std::string& key = LevelKey(stageID);
    const int stored = UserData::GetInt(key, -1);
    Log::Info("LEVEL [{}] = {}", key, stored);
    retryMode = stored < 0 ? StageIteration::FirstRunFirstTime : StageIteration::LaterRunFirstTime;

    Vec3 position{0, 0, 0};
    Quat rotation = Rotations::Identity();
    if (GameObject* spot = currentRoom->ShootingSpot.Get()) {
        position = spot->transform().Position() + spot->transform().Rotation() * defaultCameraOffset;
        rotation = spot->transform().Rotation() * defaultCameraRotation;
    }
    shoppingMode = false;
    StartRoutine(TransitionCameraTo(position, rotation, 3, true));
    return true;
}

void GameManager::OnBackToCampaign() {
    PlayClick();
    const double now = Time::RealtimeSinceStartup();
    // "Tap again to go to the map" holds for as long as it is shown, not only half a second.
    const bool confirming = mapTooltipCooldown > 0 || now - lastBackClick <= 0.5;
    if (!confirming) {
        lastBackClick = now;
        mapTooltipCooldown = 3;
        if (backToMapTooltip) backToMapTooltip->SetActive(true);
        return;
    }
    Handle<GameManager> self(this);
    feedback->CloseClapperboardThen([self] {
        GameManager* gm = self.Get();
        if (!gm) return;
        if (gm->stageRunning) AccountManager::SetDukats(gm->stageStartDukats);
        if (gm->ProgressionScene.empty()) {
            Log::Error("GameManager: no progression scene is set, so there is no map to go back to");
            return;
        }
        Engine::Current().LoadScene(gm->ProgressionScene);
    });
}

void GameManager::GoToShop() {
    // Without a shop there is no visit to be in: shopping mode would keep the ball stock saving as
    // if one were open.
    if (!shop) {
        Log::Error("GameManager: this scene has no shop");
        return;
    }
    shoppingMode = true;
    // The stage's last words (its grade, waiting behind the end panel) would stand over the stands.
    feedback->DropAnnouncements();
    shop->Show();
    shop->Refresh();
    StartRoutine(SimpleCameraTransition(shop->cameraMount, 0.6f));
    Vornlytics::Log(::StoreEnter(*this));
}

void GameManager::ReturnFromShop() {
    shoppingMode = false;
    if (Launcher) StartRoutine(SimpleCameraTransition(Launcher->cameraMount, 0.5f));
}

// A pause scales the game's own speed down to 0 and back up, so whatever a spin or an effect sets
// meanwhile neither breaks the pause nor is lost: Resume gives back the speed the game has by then
// (1 once a spin has ended), not the speed the clock happened to show when the menu opened.
void GameManager::PauseTheGame(bool pause, float transition) {
    AdoptWrittenSpeed();
    if (speedRampRoutine.IsSet()) StopRoutine(speedRampRoutine);
    pauseWanted = pause;
    if (pause) prePauseScale = gameSpeed;
    const float target = pause ? 0.0f : 1.0f;
    if (transition <= 0) {
        pauseFactor = target;
        ApplySpeed();
        return;
    }
    speedRampRoutine = StartRoutine(RampSpeed(target, transition));
}

Routine GameManager::RampSpeed(float target, float transitionTime) {
    AdoptWrittenSpeed();
    const float start = pauseFactor;
    speedRamping = true;
    float f = 0;
    ApplySpeed();
    co_await NextFrame{};
    for (;;) {
        AdoptWrittenSpeed();
        f += Time::UnscaledDeltaTime() / transitionTime;
        if (f >= 1) {
            pauseFactor = target;
            ApplySpeed();
            speedRamping = false;
            co_return;
        }
        pauseFactor = start + (target - start) * f;
        ApplySpeed();
        co_await NextFrame{};
    }
}

void GameManager::SetGameSpeed(float speed) {
    gameSpeed = std::max(0.0f, speed);
    ApplySpeed();
}

void GameManager::ApplySpeed() {
    writtenScale = gameSpeed * pauseFactor;
    Time::SetTimeScale(writtenScale);
}

void GameManager::AdoptWrittenSpeed() {
    const float scale = Time::TimeScale();
    if (scale == writtenScale) return;
    gameSpeed = pauseFactor > 0 ? scale / pauseFactor : scale;
    ApplySpeed();
}
