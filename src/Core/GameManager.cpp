#include "Core/GameManager.h"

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

#include <cmath>

KR_COMPONENT(GameManager);

void GameManager::Fields(FieldList<GameManager>& f) {
    f.Enum("Mode", &GameManager::Mode, {"Survival", "ScriptedLevels"})
        .Add("CampaignPlaylist", &GameManager::CampaignPlaylist)
        .Add("StartingStage", &GameManager::StartingStage)
        .Add("SurvivalData", &GameManager::SurvivalData)
        .Add("AutoAnnouncements", &GameManager::AutoAnnouncements)
        .Enum("ComboMode", &GameManager::ComboMode, {"On", "FailSafe", "Off"})
        .Add("StartingBalls", &GameManager::StartingBalls)
        .Add("HitBallReward", &GameManager::HitBallReward)
        .Add("MainCamera", &GameManager::MainCamera)
        .Add("ProgressionScene", &GameManager::ProgressionScene)
        .Add("BallTTL", &GameManager::BallTTL)
        .Add("uiAudio", &GameManager::uiAudio)
        .Add("sndClick", &GameManager::sndClick)
        .Add("ShootingSpot", &GameManager::ShootingSpot)
        .Add("CameraSpinner", &GameManager::CameraSpinner)
        .Add("Launcher", &GameManager::Launcher)
        .Add("playerAnimator", &GameManager::playerAnimator)
        .Add("shop", &GameManager::shop)
        .Add("timeWarpAudio", &GameManager::timeWarpAudio)
        .Add("timeSlowDown", &GameManager::timeSlowDown)
        .Add("timeSpeedUp", &GameManager::timeSpeedUp)
        .Add("scoreStageTarget", &GameManager::scoreStageTarget)
        .Add("stageBonusTimeLimit", &GameManager::stageBonusTimeLimit)
        .Add("maxActiveTargets", &GameManager::maxActiveTargets)
        .Add("startDelay", &GameManager::startDelay)
        .Add("endDelay", &GameManager::endDelay)
        .Add("targetWindowMinStart", &GameManager::targetWindowMinStart)
        .Add("targetWindowMinEnd", &GameManager::targetWindowMinEnd)
        .Add("targetWindowMaxStart", &GameManager::targetWindowMaxStart)
        .Add("targetWindowMaxEnd", &GameManager::targetWindowMaxEnd)
        .Add("ballTypes", &GameManager::ballTypes)
        .Add("selectedBallType", &GameManager::selectedBallType)
        .Add("backToMapTooltip", &GameManager::backToMapTooltip)
        .Add("mapTooltipCooldown", &GameManager::mapTooltipCooldown)
        .Add("confettiCannons", &GameManager::confettiCannons)
        .Add("TemporaryBallInfinity", &GameManager::TemporaryBallInfinity)
        .Add("DukatChanceMultiplier", &GameManager::DukatChanceMultiplier);
}

namespace {
float Ease(float t) {
    t = Mathf::Clamp01(t);
    return t * t * (3 - 2 * t);
}
Quat Blend(const Quat& a, const Quat& b, float t) {
    // Normalised linear blend, along the shorter arc.
    Quat to = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + to * t);
}
float YawOf(const Quat& q) {
    const Vec3 fwd = q * Vectors::Forward;
    return std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg;
}
bool VibrationOn(Pref pref) {
    return SettingsManager::Get(pref).BoolValue();
}
constexpr int KeyM = 'm';
} // namespace

// ---- launch parameters, access and registry ----

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::PrepareCampaign(std::string name, std::vector<Handle<GameObject>> stages,
                                  std::vector<LevelData> levels, int firstStage, int progressionAnchor,
                                  bool firstTime, bool atEnd) {
    sceneName = std::move(name);
    launchStages = std::move(stages);
    launchLevels = std::move(levels);
    stageStart = firstStage;
    stageAnchor = progressionAnchor;
    stageFirstTime = firstTime;
    shopAtEnd = atEnd;
}

GameManager* GameManager::GetInstance() {
    if (!instance) {
        Engine* engine = Engine::CurrentOrNull();
        GameManager* found = engine ? engine->ActiveScene().FindFirst<GameManager>() : nullptr;
        if (!found) return nullptr;
        instance = found;
        found->CheckInit();
    }
    return instance.Get();
}

void GameManager::Awake() {
    instance = this;
    CheckInit();
    // The screen feedback may come later in the scene file than the manager and not have announced
    // itself yet: look for it before the reveal.
    if (feedback == &headless) {
        std::vector<Component*> all;
        GetScene()->FindAll<Component>(all, true);
        for (Component* c : all)
            if (auto* f = dynamic_cast<IGameFeedback*>(c)) {
                SetFeedback(f);
                break;
            }
    }
    feedback->RevealScene();
}

void GameManager::OnDestroy() {
    if (telemetry) telemetry->Close();
    if (instance.Raw() == this) instance.Reset();
}

void GameManager::CheckInit() {
    if (initDone) return;
    vitalComponents = {std::type_index(typeid(ScoringSystem)), std::type_index(typeid(AimPanel))};
    Time::SetTimeScale(1);
    Application::SetTargetFrameRate(Display::RefreshRate());
    Shadows::SetDistance(20);
    Shadows::SetResolution(ShadowResolution::Low);

    if (ballTypes.size() != 3)
        Log::Warning("GameManager: {} ball types set; the game has exactly three (regular, bomb, electro)",
                     ballTypes.size());
    const size_t types = 3;
    ballCounts.assign(types, 0);
    stageBallsShot.assign(types, 0);
    globalBallsShot.assign(types, 0);
    stageBallsHit.assign(types, 0);
    globalBallsHit.assign(types, 0);
    ballCounts[0] = StartingBalls;
    for (size_t id = 1; id < types; ++id)
        ballCounts[id] = AccountManager::GetBallCount(static_cast<int>(id));

    globalStartDukats = AccountManager::Dukats();
    scoringSystem = GetComponentInChildren<ScoringSystem>(true);

    if (Mode == GameMode::Survival) {
        rooms.clear();
        for (auto& r : SurvivalData)
            if (r) rooms.push_back(r.Get());
        for (SpawnerRoom* r : rooms)
            r->DoIndexing();
        UpdateRoomActivity();
        if (!rooms.empty()) {
            for (SpawnerRoom* r : rooms) {
                const TextAsset& script = r->StageText();
                loadedStages.push_back(std::make_unique<Stage>(this, script.Name, script.Text));
            }
            stageRunning = false;
            stageID = 0;
            endlessSpawning = false;
            currentStage = loadedStages[0].get();
            currentRoom = rooms[0];
            SetupStartingPosition(currentRoom->ShootingSpot.Get());
            scoreStageTarget = survivalStage * 500 + 3000;
            Log::Info("Survival loaded!");
            StartRoutine(FirstStage());
        }
    } else {
        const bool launch = !launchStages.empty() && stageStart >= 0 && stageAnchor >= 0;
        if (launch) {
            Log::Info("Using launch parameters: {} stage(s), starting from {}, campaign anchor: {}",
                      launchStages.size(), stageStart, stageAnchor);
            retryMode =
                stageFirstTime ? StageIteration::FirstRunFirstTime : StageIteration::LaterRunFirstTime;
            LoadCampaignRooms(launchStages);
            stageID = stageStart;
        } else if (!CampaignPlaylist.empty()) {
            retryMode = StageIteration::FirstRunFirstTime;
            LoadCampaignRooms(CampaignPlaylist);
            stageID = StartingStage;
            AccountManager::SetDukats(0);
        }
        if (rooms.empty() || stageID < 0 || stageID >= static_cast<int>(rooms.size())) {
            Log::Error(
                "GameManager: a campaign scene needs launch parameters or a campaign playlist with stage {}",
                stageID);
        } else {
            UpdateRoomActivity();
            Log::Info("Found {} rooms in this scene.", rooms.size());
            endlessSpawning = false;
            stageRunning = false;
            currentStage = loadedStages[static_cast<size_t>(stageID)].get();
            currentRoom = rooms[static_cast<size_t>(stageID)];
            SetupStartingPosition(currentRoom->ShootingSpot.Get());
            Log::Info("Stage loaded!");
        }
    }

    if (Launcher && Launcher->cameraMount) {
        defaultCameraOffset = Launcher->cameraMount->transform().LocalPosition();
        defaultCameraRotation = Launcher->cameraMount->transform().LocalRotation();
    }
    animSideStepping = Animator::StringToHash("SideStepping");
    animKick = Animator::StringToHash("Kick");
    animSuccess = Animator::StringToHash("Success");
    animFail = Animator::StringToHash("Fail");

    RegisterConsoleCommands();
    Haptics::InitIOS();
    const PlatformKind platform = AppInfo::Platform();
    if (platform == PlatformKind::Android || platform == PlatformKind::IOS) {
        // The application keys are configuration (config/ads.json), not part of the program.
        const AdConfig ads = AdConfig::Load();
        const std::string& key = ads.AppKeyFor(platform);
        if (!key.empty()) {
            AdNetwork::Init(key, {ads.AdUnit});
            AdNetwork::ValidateIntegration();
            Log::Info("Ad network initialised and validated for {}", AppInfo::PlatformName(platform));
        }
    }

    initDone = true;
    if (Mode == GameMode::ScriptedLevels)
        startStageQueued = currentStage != nullptr;
    else
        telemetry = std::make_unique<TelemetryRecorder>(*this);
}

void GameManager::LoadCampaignRooms(const std::vector<Handle<GameObject>>& templates) {
    Scene& scene = *GetScene();
    stageContainers.clear();
    if (auto* collection = scene.FindFirst<ContainerCollection>(true))
        for (auto& c : collection->containers)
            stageContainers.push_back(c.Get());
    for (size_t i = 0; i < templates.size(); ++i) {
        if (!templates[i]) {
            Log::Error("GameManager: campaign stage {} has no room template", i);
            continue;
        }
        GameObject* copy = scene.Instantiate(*templates[i]);
        SpawnerRoom* room = copy->GetComponentInChildren<SpawnerRoom>(true);
        if (!room) {
            Log::Error("GameManager: room template '{}' has no SpawnerRoom", templates[i]->Name());
            scene.Destroy(copy);
            continue;
        }
        room->DoIndexing();
        rooms.push_back(room);
        StageContainer* container = i < stageContainers.size() ? stageContainers[i] : nullptr;
        if (container && container->roomOrigin) {
            Transform& origin = container->roomOrigin->transform();
            std::vector<Transform*> old = origin.Children();
            for (Transform* child : old)
                scene.Destroy(child->Owner());
            copy->transform().SetParent(&origin, false);
        } else {
            Log::Error("GameManager: no stage container with a room origin for stage {}; the room stays at "
                       "the scene root",
                       i);
        }
        copy->transform().SetLocalPose(Vectors::Zero, Rotations::Identity());
        copy->transform().SetLocalScale(Vectors::One);
        copy->SetStatic(true);
        const TextAsset& script = room->StageText();
        loadedStages.push_back(std::make_unique<Stage>(this, script.Name, script.Text));
    }
}

void GameManager::RegisterComponent(GameComponent* component, ComponentInitFunction initFunc) {
    allComponents.push_back(component);
    const std::type_index type(typeid(*component));
    if (component->SingleInstance()) {
        if (!singleInstances.emplace(type, component).second)
            throw std::logic_error("A second single-instance component of class " +
                                   ComponentRegistry::NameOf(type) + " registered");
    }
    if (!vitalComponents.empty()) {
        auto vital = std::find(vitalComponents.begin(), vitalComponents.end(), type);
        if (vital != vitalComponents.end()) {
            if (initFunc) initFunc();
            vitalComponents.erase(vital);
            if (vitalComponents.empty()) {
                std::vector<ComponentInitFunction> deferred = std::move(deferedInits);
                deferedInits.clear();
                for (auto& f : deferred)
                    f();
            }
        } else if (initFunc) {
            deferedInits.push_back(std::move(initFunc));
        }
        return;
    }
    if (initFunc) initFunc();
}

void GameManager::UnregisterComponent(GameComponent* component) {
    std::erase(allComponents, component);
}

void GameManager::PlayClick() {
    GameManager* gm = GetInstance();
    if (gm && gm->uiAudio && gm->sndClick) gm->uiAudio->PlayOneShot(gm->sndClick);
}

// ---- the frame ----

void GameManager::Update() {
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
    // 4. stage timer and current effect
    if (stageRunning) {
        stageTime += delta;
        const int rounded = static_cast<int>(std::nearbyint(stageTime));
        if (rounded != lastIntStageTime) TelemetryTick();
        lastIntStageTime = rounded;
        if (currentEffect) {
            currentEffect->UpdateEffect(*this);
            if (!indefiniteEffect) {
                effectTime += delta;
                if (effectTime >= currentEffect->Duration() && !speedRamping && Time::TimeScale() > 0) {
                    currentEffect->StopEffect(*this);
                    currentEffect = nullptr;
                }
            }
        }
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
    // 6. debug speed key
    if (Engine::Current().GetInput().GetKeyDown(KeyM))
        Time::SetTimeScale(Time::TimeScale() < 1 ? 1.0f : 0.1f);
    // 7. automatic spawning
    if (Mode == GameMode::Survival || endlessSpawning) StepSpawning();
    // 8. campaign: the stage script and its end
    if (Mode == GameMode::ScriptedLevels) {
        if (currentStage) currentStage->Update();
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
    if (spawnDelay < 0 && shown < std::min(spawners - 1, maxActiveTargets) && stageRunning) SpawnNow();
}

void GameManager::LateUpdate() {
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
    const std::string first = Mode == GameMode::ScriptedLevels ? sceneName : "SURVIVAL";
    std::optional<int> score;
    if (withScore && currentStage) score = currentStage->Grade();
    GameAnalyticsSdk::AddProgressionEvent(static_cast<GameAnalyticsSdk::ProgressionStatus>(status), first,
                                          std::to_string(stageID), score);
}

StageContainer* GameManager::ContainerOf(int id) const {
    return id >= 0 && id < static_cast<int>(stageContainers.size()) ? stageContainers[static_cast<size_t>(id)]
                                                                    : nullptr;
}

// ---- stage lifecycle ----

Routine GameManager::FirstStage() {
    co_await WaitSeconds{1};
    StartStage();
}

void GameManager::StartStage() {
    if (!currentStage) {
        Log::Error("GameManager: there is no stage to start");
        return;
    }
    std::fill(stageBallsShot.begin(), stageBallsShot.end(), 0);
    std::fill(stageBallsHit.begin(), stageBallsHit.end(), 0);
    InputEnabled = true;
    ShootingEnabled = true;
    stageTargetsSpawned = 0;
    maxActiveTargets = DefaultMaxActiveTargets;
    BallTTL = DefaultBallTTL;

    if (Mode == GameMode::ScriptedLevels) {
        if (StageContainer* c = ContainerOf(stageID))
            for (auto& gate : c->gates)
                if (gate) gate->TransitionTo("Closed", 0.5f);
        if (currentRoom) currentRoom->ResetProps(0.1f);
    }

    activeTargets = 0;
    StopEffect();
    stageTime = 0;
    speedRamping = false;
    scoreStageTarget = survivalStage * 1000 + 5000;
    if (Launcher) Launcher->ResetLauncher();

    currentStage->Start(retryMode);
    stageStartedEvent.Raise();

    stageRunning = true;
    stageStartScore = scoringSystem ? scoringSystem->Score() : 0;
    stageStartDukats = AccountManager::Dukats();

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

void GameManager::CampaignStageEnd() {
    StopEffect();
    endlessSpawning = false;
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
        const int grade = currentStage->Grade();
        if (!sceneName.empty()) {
            const std::string key = StageKey();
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

void GameManager::RecoverGame(float minTime, int minBasicBalls) {
    ballCounts[0] = std::max(ballCounts[0], minBasicBalls);
    AutoSwitchBalls();
    stageTime = std::min(stageTime, stageBonusTimeLimit - minTime);
    stageRunning = true;
    stageStartedEvent.Raise();
    ++recoveryCount;
}

void GameManager::SaveData(bool includeBalls) {
    if (!includeBalls || !(Mode == GameMode::Survival || shoppingMode)) return;
    for (size_t id = 0; id < ballCounts.size(); ++id)
        AccountManager::SetBallCount(static_cast<int>(id), ballCounts[id]);
}

std::string GameManager::StageKey() const {
    if (Mode == GameMode::Survival) return "SURVIVAL";
    return "progression.levels." + sceneName + "_" + std::to_string(stageID);
}

int GameManager::StageScore() const {
    return (scoringSystem ? scoringSystem->Score() : 0) - stageStartScore;
}

bool GameManager::IsTimescalingAvailable() const {
    return !speedRamping && Time::TimeScale() > 0;
}

// ---- navigation and pause ----

void GameManager::StopManagerRoutines() {
    StopAllRoutines();
    speedRampRoutine.Clear();
    cameraGimmick = false;
    Time::SetTimeScale(1);
}

bool GameManager::RestartStage() {
    StopManagerRoutines();
    if (currentRoom) {
        try {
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
        StopEffect();
    }
    for (size_t t = 0; t < ballCounts.size(); ++t) {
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

    const std::string key = "progression.levels." + sceneName + "_" + std::to_string(stageID);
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
    if (now - lastBackClick > 0.5) {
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
    shoppingMode = true;
    if (!shop) {
        Log::Error("GameManager: this scene has no shop");
        return;
    }
    shop->Show();
    shop->Refresh();
    StartRoutine(SimpleCameraTransition(shop->cameraMount, 0.6f));
    Vornlytics::Log(::StoreEnter(*this));
}

void GameManager::ReturnFromShop() {
    shoppingMode = false;
    if (Launcher) StartRoutine(SimpleCameraTransition(Launcher->cameraMount, 0.5f));
}

void GameManager::PauseTheGame(bool pause, float transition) {
    if (speedRampRoutine.IsSet()) StopRoutine(speedRampRoutine);
    if (pause) prePauseScale = Time::TimeScale();
    const float target = pause ? 0.0f : prePauseScale;
    if (transition <= 0) {
        Time::SetTimeScale(target);
        return;
    }
    speedRampRoutine = StartRoutine(RampSpeed(target, transition));
}

Routine GameManager::RampSpeed(float target, float transitionTime) {
    const float start = Time::TimeScale();
    speedRamping = true;
    float f = 0;
    Time::SetTimeScale(start);
    co_await NextFrame{};
    for (;;) {
        f += Time::UnscaledDeltaTime() / transitionTime;
        if (f >= 1) {
            Time::SetTimeScale(target);
            speedRamping = false;
            co_return;
        }
        Time::SetTimeScale(start + (target - start) * f);
        co_await NextFrame{};
    }
}

// ---- notifications ----

void GameManager::NotifyBallShot(int typeID) {
    if (currentStage && stageRunning) ++currentStage->BallShots;
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return;
    ++stageBallsShot[static_cast<size_t>(typeID)];
    ++globalBallsShot[static_cast<size_t>(typeID)];
}

void GameManager::NotifyTargetHitWithBall(int typeID) {
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return;
    ++stageBallsHit[static_cast<size_t>(typeID)];
    ++globalBallsHit[static_cast<size_t>(typeID)];
}

void GameManager::NotifyTargetShown(ITarget&) {
    ++activeTargets;
    ++stageTargetsSpawned;
    ++globalTargetsSpawned;
}

void GameManager::NotifyTargetHit(ITarget&) {
    --activeTargets;
}

void GameManager::NotifyTargetHidden(ITarget&) {
    --activeTargets;
}

void GameManager::NotifyBallsDepleted() {
    if (!currentStage) return;
    if (Mode == GameMode::ScriptedLevels) {
        // Only a stage being played can run out of balls: on the way to the next stage the stock
        // is empty until that stage starts and fills it.
        if (currentStage->IsDone() || !stageRunning) return;
        if (currentStage->BonusLevel)
            currentStage->GradeNow();
        else
            currentStage->FailNow();
    } else if (stageRunning) {
        SurvivalGameOver();
    }
}

int GameManager::GetBallsShot(int typeID, bool global) const {
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return 0;
    return (global ? globalBallsShot : stageBallsShot)[static_cast<size_t>(typeID)];
}

int GameManager::GetBallsHit(int typeID, bool global) const {
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return 0;
    return (global ? globalBallsHit : stageBallsHit)[static_cast<size_t>(typeID)];
}

// ---- ball stock and gates ----

int GameManager::GetBallCount(int ballTypeID) const {
    // Only a real type can be unlimited for now: -1 means "none", not "id -1".
    if (TemporaryBallInfinity >= 0 && ballTypeID == TemporaryBallInfinity) return Unlimited;
    if (ballTypeID < 0 || ballTypeID >= static_cast<int>(ballCounts.size())) return 0;
    return ballCounts[static_cast<size_t>(ballTypeID)];
}

void GameManager::AddBalls(int typeID, int count) {
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return;
    if (count < 0 && typeID == TemporaryBallInfinity) return;
    int& stock = ballCounts[static_cast<size_t>(typeID)];
    if (stock == Unlimited) return;
    stock += count;
    if (typeID > 0 && (Mode == GameMode::Survival || shoppingMode))
        AccountManager::SetBallCount(typeID, stock);
    AutoSwitchBalls();
}

void GameManager::SetBalls(int typeID, int count) {
    if (typeID < 0 || typeID >= static_cast<int>(ballCounts.size())) return;
    ballCounts[static_cast<size_t>(typeID)] = count;
    AutoSwitchBalls();
}

bool GameManager::SelectBalls(int typeID) {
    if (GetBallCount(typeID) <= 0) return false;
    selectedBallType = typeID;
    return true;
}

void GameManager::AutoSwitchBalls() {
    if (GetBallCount(SelectedBallID()) > 0 || TemporaryBallInfinity >= 0) return;
    for (int id = 0; id < 3 && id < static_cast<int>(ballCounts.size()); ++id)
        if (ballCounts[static_cast<size_t>(id)] >= 1) {
            selectedBallType = id;
            return;
        }
}

const BallDefinition* GameManager::SelectedBallType() const {
    const int id = SelectedBallID();
    return id >= 0 && id < static_cast<int>(ballTypes.size()) ? &ballTypes[static_cast<size_t>(id)] : nullptr;
}

bool GameManager::InfiniteBalls() const {
    return ballCounts.size() >= 3 && ballCounts[0] == Unlimited && ballCounts[1] == 0 && ballCounts[2] == 0;
}

bool GameManager::AnyBalls() const {
    return std::any_of(ballCounts.begin(), ballCounts.end(), [](int c) { return c > 0; });
}

bool GameManager::PlayerInControl() const {
    return stageRunning && scoringSystem && scoringSystem->Alive() && !cameraGimmick && InputEnabled;
}

bool GameManager::CanShoot() const {
    return PlayerInControl() && ShootingEnabled && (Mode == GameMode::Survival || currentStage) &&
           stageRunning && scoringSystem->Alive() && GetBallCount(SelectedBallID()) > 0;
}

// ---- spawning, bonuses, effects ----

void GameManager::SpawnNow() {
    if (!currentRoom || currentRoom->AllSpawners().empty()) return;
    const auto& spawners = currentRoom->AllSpawners();
    const float t = Mathf::Clamp01(survivalStage / 20.0f);
    TargetSpawner* spawner =
        spawners[static_cast<size_t>(Random::Range(0, static_cast<int>(spawners.size())))];
    if (spawner->HasTarget()) return;
    int dukats = 0;
    float timeBonus = 0;
    if (DukatSpawnChance())
        dukats = DukatSpawnAmount();
    else if (TimeSpawnChance())
        timeBonus = 3;
    spawnDelay += Random::Range(0.75f, 1.25f) * Mathf::LerpUnclamped(startDelay, endDelay, t);
    std::optional<EffectId> effect;
    if (effectSpawnTime >= 0 && !effectSpawned && stageTime >= static_cast<float>(effectSpawnTime)) {
        effect = GameEffectFactory::GetRandomEffect();
        effectSpawned = true;
    }
    ITargetListener* listener = endlessSpawning ? (endlessListener ? endlessListener : this) : this;
    const float lifetime = Random::Range(Mathf::LerpUnclamped(targetWindowMinStart, targetWindowMinEnd, t),
                                         Mathf::LerpUnclamped(targetWindowMaxStart, targetWindowMaxEnd, t));
    spawner->SpawnTarget(listener, dukats, lifetime, false, false, timeBonus, effect);
}

bool GameManager::DukatSpawnChance() {
    if (endlessSpawning) return Random::Range(0.0f, 1.0f) < dukatsChance;
    return Random::Range(0.0f, 30.0f) < DukatChanceMultiplier * (1 + 0.15f * std::min(20, survivalStage));
}

int GameManager::DukatSpawnAmount() {
    if (endlessSpawning) return Random::Range(dukatRangeMin, dukatRangeMax);
    return (std::min(10, survivalStage / 2) + Random::Range(1, 5)) * 50;
}

bool GameManager::TimeSpawnChance() {
    if (endlessSpawning) return Random::Range(0.0f, 1.0f) < timeChance;
    return Random::Range(0.0f, 30.0f) < 0.5f * (1 + 0.15f * std::min(20, survivalStage));
}

void GameManager::StartEndlessSpawning(ITargetListener* listener, float dukatChance, int dukatMin,
                                       int dukatMax, float timeChanceValue) {
    endlessListener = listener;
    dukatsChance = dukatChance;
    dukatRangeMin = dukatMin;
    dukatRangeMax = dukatMax;
    timeChance = timeChanceValue;
    endlessSpawning = true;
}

void GameManager::HideAll(float cooldown) {
    if (currentRoom)
        for (TargetSpawner* s : currentRoom->AllSpawners())
            s->HideTarget(2);
    if (cooldown > 0) spawnDelay = cooldown;
}

void GameManager::ApplyTimeBonus(float bonus) {
    if (!stageRunning) return;
    if (Mode == GameMode::ScriptedLevels) {
        if (currentStage) currentStage->OffsetTimer(-bonus);
    } else {
        stageTime = std::max(0.0f, stageTime - bonus);
    }
}

void GameManager::StartEffect(AGameEffect* effect, bool indefinite) {
    if (currentEffect) currentEffect->StopEffect(*this);
    primedEffect = nullptr;
    indefiniteEffect = indefinite;
    currentEffect = effect;
    effectTime = 0;
    if (effect) effect->StartEffect(*this);
}

void GameManager::StartEffect(EffectId effect, bool indefinite) {
    AGameEffect* instance = GameEffectFactory::Instance(effect);
    if (!instance) {
        Log::Error("Effect '{}' is not available in this build", GameEffectFactory::Name(effect));
        return;
    }
    StartEffect(instance, indefinite);
}

void GameManager::StopEffect() {
    if (currentEffect) {
        currentEffect->StopEffect(*this);
        currentEffect = nullptr;
    }
    primedEffect = nullptr;
    indefiniteEffect = false;
}

void GameManager::GA_DukatsCheck(const std::string& itemType, const std::string& itemID) {
    const int balance = AccountManager::Dukats();
    if (balance == LastGADukats) return;
    const auto flow = balance > LastGADukats ? GameAnalyticsSdk::ResourceFlowType::Source
                                             : GameAnalyticsSdk::ResourceFlowType::Sink;
    GameAnalyticsSdk::AddResourceEvent(flow, "Dukat", static_cast<float>(std::abs(balance - LastGADukats)),
                                       itemType, itemID);
    LastGADukats = balance;
}

// ---- what stage scripts ask for ----

float GameManager::DeltaTime() const {
    return Time::DeltaTime();
}

ITargetSpawner* GameManager::GetSpawner(std::string_view tag) {
    return currentRoom ? currentRoom->GetSpawner(tag) : nullptr;
}

void GameManager::MoveCameraHome(float time) {
    if (Launcher) StartRoutine(SimpleCameraTransition(Launcher->cameraMount, time));
}

bool GameManager::MoveCameraTo(std::string_view objectName, float time) {
    GameObject* marker =
        currentRoom ? Util::FindInDescendants(currentRoom->gameObject(), objectName) : nullptr;
    if (!marker) return false;
    MoveCameraTo(marker, time);
    return true;
}

IStageContext::TransitionResult GameManager::TransitionObject(std::string_view objectName,
                                                              std::string_view state, float time) {
    GameObject* object =
        currentRoom ? Util::FindInDescendants(currentRoom->gameObject(), objectName) : nullptr;
    if (!object) return TransitionResult::NoObject;
    auto* slider = object->GetComponent<PositionSlider>();
    if (!slider) return TransitionResult::NoSlider;
    if (!slider->HasState(state)) return TransitionResult::NoState;
    slider->TransitionTo(state, time);
    return TransitionResult::Started;
}

bool GameManager::StartControlsTutorial(std::string_view spawnerTag) {
    if (!GetSpawner(spawnerTag)) return false;
    Log::Warning("The controls tutorial towards '{}' is not part of this build yet", spawnerTag);
    return true;
}

// ---- debug console ----

void GameManager::RegisterConsoleCommands() {
    DebugConsole::RegisterCommand("addBalls", "Adds [Y] balls of [X] type",
                                  std::function<void(int, int)>(CON_addBalls));
    DebugConsole::RegisterCommand("addDukats", "Adds [X] dukats", std::function<void(int)>(CON_addDukats));
    DebugConsole::RegisterCommand("loadScene", "Loads scene [X]", std::function<void(int)>(CON_loadScene));
    DebugConsole::RegisterCommand("advanceSurvival", "Advances survival by [X] times 4 stages",
                                  std::function<void(int)>(CON_advanceSurvival));
    DebugConsole::RegisterCommand("clearData", "Factory reset of the game",
                                  std::function<void()>(CON_clearData));
}

void GameManager::CON_addBalls(int typeID, int count) {
    if (GameManager* gm = GetInstance()) gm->AddBalls(typeID, count);
}

void GameManager::CON_addDukats(int amount) {
    AccountManager::SetDukats(AccountManager::Dukats() + amount);
}

void GameManager::CON_loadScene(int index) {
    const SceneEntry* entry = SceneList::At(index);
    if (!entry) {
        Log::Error("loadScene: there is no scene {}", index);
        return;
    }
    Engine::Current().LoadScene(entry->Name);
}

void GameManager::CON_advanceSurvival(int n) {
    if (GameManager* gm = GetInstance()) gm->survivalStage += 4 * n;
}

void GameManager::CON_clearData() {
    UserData::ClearAllData();
    UserData::Save();
    Engine::Current().Quit();
}

// ---- camera moves ----

void GameManager::SetupStartingPosition(GameObject* target) {
    if (!target || !ShootingSpot) return;
    ShootingSpot->transform().SetPose(target->transform().Position(), target->transform().Rotation());
}

void GameManager::UpdateRoomActivity() {
    const int n = static_cast<int>(rooms.size());
    if (n < 4) return;
    const bool campaign = Mode == GameMode::ScriptedLevels;
    for (int i = 0; i < n; ++i) {
        SpawnerRoom* room = rooms[static_cast<size_t>(i)];
        if (i == stageID) {
            if (campaign) room->gameObject()->SetActive(true);
            room->Unfreeze();
        } else {
            room->Freeze(true);
            if (campaign) room->gameObject()->SetActive(i == (stageID + 1) % n);
        }
    }
}

Routine GameManager::SimpleCameraTransition(Vec3 targetPosition, Quat targetRotation, float time) {
    if (!MainCamera) co_return;
    Transform& cam = MainCamera->gameObject()->transform();
    const Vec3 startPos = cam.Position();
    const Quat startRot = cam.Rotation();
    if (time <= 0) {
        cam.SetPose(targetPosition, targetRotation);
        co_return;
    }
    transitionPhase = true;
    float phase = 0;
    for (;;) {
        const float s = Ease(phase);
        cam.SetPose(Vectors::Lerp(startPos, targetPosition, s), Blend(startRot, targetRotation, s));
        co_await NextFrame{};
        phase += Time::DeltaTime() / time;
        if (phase >= 1) {
            transitionPhase = false;
            cam.SetPose(targetPosition, targetRotation);
            co_return;
        }
    }
}

Routine GameManager::SimpleCameraTransition(Handle<GameObject> targetMarker, float time) {
    if (!targetMarker) co_return;
    const Vec3 position = targetMarker->transform().Position();
    const Quat rotation = targetMarker->transform().Rotation();
    co_await SimpleCameraTransition(position, rotation, time);
}

void GameManager::MoveCameraTo(GameObject* targetMarker, float time) {
    StartRoutine(SimpleCameraTransition(Handle<GameObject>(targetMarker), time));
}

void GameManager::ResetCamera() {
    if (Launcher)
        StartRoutine(SimpleCameraTransition(Launcher->RestingPosition(), Launcher->RestingRotation(), 0.25f));
}

Routine GameManager::TransitionCameraTo(Vec3 targetPosition, Quat targetRotation, float time, bool doSetup) {
    // Without a camera the travel still takes its time, so the stage set-up and start keep their timing.
    if (!MainCamera) Log::Error("GameManager: no main camera to move between rooms");
    Transform* cam = MainCamera ? &MainCamera->gameObject()->transform() : nullptr;
    auto place = [cam](const Vec3& p, const Quat& q) {
        if (cam) cam->SetPose(p, q);
    };
    const Vec3 startPos = cam ? cam->Position() : targetPosition;
    const Quat startRot = cam ? cam->Rotation() : targetRotation;
    const Vec3 overviewPos =
        targetPosition + 3.0f * (targetRotation * Vectors::Forward) + 3.0f * (targetRotation * Vectors::Up);
    const Quat overviewRot = targetRotation * Rotations::AngleAxis(7, Vectors::Right);
    const float mainTime = 0.75f * time, backTime = 0.25f * time;
    transitionPhase = true;
    float phase = 0;
    // Up to the overview point.
    for (;;) {
        const float s = Ease(phase);
        place(Vectors::Lerp(startPos, overviewPos, s), Blend(startRot, overviewRot, s));
        co_await NextFrame{};
        phase += Time::DeltaTime() / mainTime;
        if (phase >= 1) break;
    }
    if (doSetup) {
        const int n = static_cast<int>(rooms.size());
        if (n > 3) {
            SpawnerRoom* previous = rooms[static_cast<size_t>((stageID + n - 1) % n)];
            previous->Freeze(true);
            if (Mode == GameMode::ScriptedLevels) previous->gameObject()->SetActive(false);
        }
        if (currentRoom) SetupStartingPosition(currentRoom->ShootingSpot.Get());
        Log::Info("Stage loaded!");
        const bool survival = Mode == GameMode::Survival;
        if (scoringSystem) scoringSystem->Reset(true, survival, survival);
        if (Launcher) Launcher->ResetLauncher();
        StartRoutine(FirstStage());
    }
    // Down to the new stand.
    phase = 0;
    for (;;) {
        const float s = Ease(phase);
        place(Vectors::Lerp(overviewPos, targetPosition, s), Blend(overviewRot, targetRotation, s));
        co_await NextFrame{};
        phase += Time::DeltaTime() / backTime;
        if (phase >= 1) break;
    }
    transitionPhase = false;
    if (CameraSpinner && ShootingSpot)
        CameraSpinner->transform().SetRotation(
            Rotations::AngleAxis(YawOf(ShootingSpot->transform().Rotation()), Vectors::Up));
    place(targetPosition, targetRotation);
}

Routine GameManager::DoCameraSpin(Vec3 origin, float radius, float initialTimeScale, float spinTimeScale,
                                  bool playSounds) {
    if (!MainCamera) co_return;
    Transform& cam = MainCamera->gameObject()->transform();
    cameraGimmick = true;
    Time::SetTimeScale(initialTimeScale);
    origin.y = std::max(origin.y, 1.0f);
    const Vec3 startPos = cam.Position();
    const Quat startRot = cam.Rotation();
    Vec3 flat = startPos - origin;
    flat.y = 0;
    const Vec3 towardsOriginal = Vectors::Normalized(flat);
    const Vec3 right = glm::cross(towardsOriginal, cam.Up());
    const Vec3 arcStart = origin - right * radius;
    const Vec3 arcEnd = origin + right * radius;
    constexpr float inLength = 0.5f, spinLength = 3, outLength = 0.7f, smoothingTime = 0.5f;
    Vec3 velocity{0, 0, 0};
    Vec3 currentPosition = startPos;
    auto lookAtOrigin = [&](const Vec3& from) {
        return Rotations::LookRotation(Vectors::Normalized(origin - from), Vectors::Up);
    };
    auto smoothTo = [&](const Vec3& p, float smoothing) {
        currentPosition = Vectors::SmoothDamp(currentPosition, p, velocity, std::max(0.0001f, smoothing),
                                              Time::UnscaledDeltaTime());
        cam.SetPosition(currentPosition);
    };
    if (playSounds && timeWarpAudio && timeSlowDown) timeWarpAudio->PlayOneShot(timeSlowDown);

    // In: swing to the start of the arc.
    float phase = 0;
    for (;;) {
        const Quat look = lookAtOrigin(cam.Position());
        smoothTo(Vectors::Lerp(startPos, arcStart, phase), smoothingTime);
        cam.SetRotation(Blend(startRot, look, Mathf::Clamp01(2 * phase)));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / inLength;
        if (phase >= 1) break;
    }
    Time::SetTimeScale(spinTimeScale);
    // Spin: half a circle round the far side of the origin.
    phase = 0;
    for (;;) {
        const float angle = Mathf::PI * (1 - phase);
        smoothTo(origin + right * radius * std::cos(angle) - towardsOriginal * radius * std::sin(angle),
                 smoothingTime);
        cam.SetRotation(lookAtOrigin(cam.Position()));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / spinLength;
        if (phase >= 1) break;
    }
    if (playSounds && timeWarpAudio && timeSpeedUp) timeWarpAudio->PlayOneShot(timeSpeedUp);
    // Out: back to where the camera was, speeding the game up again.
    phase = 0;
    for (;;) {
        Time::SetTimeScale(spinTimeScale + (1 - spinTimeScale) * phase);
        smoothTo(Vectors::Lerp(arcEnd, startPos, phase), smoothingTime * (1 - phase));
        cam.SetRotation(Blend(lookAtOrigin(cam.Position()), startRot, Mathf::Clamp01((phase - 0.75f) * 4)));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / outLength;
        if (phase >= 1) break;
    }
    cam.SetPose(startPos, startRot);
    Time::SetTimeScale(1);
    cameraGimmick = false;
    co_await NextFrame{};
}

void GameManager::SpinCameraAround(Vec3 point) {
    StartRoutine(DoCameraSpin(point, 5, 0, 0.1f, true));
}

void GameManager::RampShadowDistance(float target, float time) {
    if (time == 0) {
        animatingShadowDistance = false;
        Shadows::SetDistance(target);
        return;
    }
    shadowDistanceStart = Shadows::Distance();
    shadowPhase = 0;
    shadowDistanceTarget = target;
    shadowAdjustSpeed = 1 / time;
    animatingShadowDistance = true;
}
