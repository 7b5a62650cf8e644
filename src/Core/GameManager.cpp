/*
 * Brings a game scene's manager to life and takes it down again. The map leaves its choice of
 * stages in static fields; in the next scene the first caller of GetInstance, or Awake, runs
 * CheckInit, which fills the ball stock, gathers or instantiates the rooms, parses each room's
 * script and lines up the first stage. Rooms and parsed stages are kept in two lists that share
 * one index, and a script that fails to parse holds its place as a null stage. Other components
 * register here, and their set-up functions wait until scoring and the aim panel have registered.
 * The console commands at the end look the manager up whenever they run.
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
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ParsingException.h"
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
#include "Targets/BallTarget.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(GameManager);

// Pairs each text name with the member it fills. Events, the static launch parameters and run-time
// state are not in the list.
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

// ---- launch parameters, access and registry ----

GameManager::GameManager() = default;
// Defined here and not in the header because the header only forward-declares TelemetryRecorder,
// and the unique_ptr to it needs the complete type to delete it.
GameManager::~GameManager() = default;

// Everything goes into static members, so it survives the scene change and is read by the next
// manager's CheckInit. That manager uses it only when the stage list is not empty and both
// firstStage and progressionAnchor are zero or more.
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

// Finds the manager on demand, so a component that wakes before it still gets one that has been
// through CheckInit. Returns null when there is no engine or the active scene has no manager, as
// on the map.
GameManager* GameManager::GetInstance() {
    if (!instance) {
        Engine* engine = Engine::CurrentOrNull();
        GameManager* found = engine ? engine->ActiveScene().FindFirst<GameManager>() : nullptr;
        if (!found) return nullptr;
        // Set before CheckInit runs: components created while the rooms are instantiated may ask
        // for the manager, and they must get this one back instead of starting a second search and
        // set-up.
        instance = found;
        found->CheckInit();
    }
    return instance.Get();
}

void GameManager::Awake() {
    instance = this;
    // Does nothing if an earlier GetInstance call has already initialised this manager.
    CheckInit();
    // The screen feedback may come later in the scene file than the manager and not have announced
    // itself yet: look for it before the reveal.
    if (feedback == &headless) {
        std::vector<Component*> all;
        GetScene()->FindAll<Component>(all, true);
        for (Component* c : all)
            if (auto* f = dynamic_cast<IGameFeedback*>(c)) {
                // The first match wins. If none is found the headless feedback stays in place, so
                // the reveal below has a receiver either way.
                SetFeedback(f);
                break;
            }
    }
    feedback->RevealScene();
}

void GameManager::OnDestroy() {
    // Gravity and the time scale outlive the scene: a running effect gives them back now.
    StopEffect();
    if (telemetry) telemetry->Close();
    // If another manager has already taken over the handle, this one must leave both the handle
    // and the console commands alone, as they now belong to its successor.
    if (instance.Raw() == this) {
        // The next game scene's manager registers them again.
        if (initDone) UnregisterConsoleCommands();
        instance.Reset();
    }
}

// Runs once, from whichever of Awake and GetInstance comes first. The order matters: the vital
// list and ball counters are ready before any room is instantiated, the rooms exist before copies
// are prewarmed, and the first stage is queued at the very end.
void GameManager::CheckInit() {
    if (initDone) return;
    // RegisterComponent holds back the set-up of other components until both of these classes have
    // registered, so the list must be filled before rooms bring in components of their own.
    vitalComponents = {std::type_index(typeid(ScoringSystem)), std::type_index(typeid(AimPanel))};
    SetGameSpeed(1);
    Application::SetTargetFrameRate(Display::RefreshRate());
    Shadows::SetDistance(20);
    Shadows::SetResolution(ShadowResolution::Low);

    if (ballTypes.size() != 3)
        Log::Warning("GameManager: {} ball types set; the game has exactly three (regular, bomb, electro)",
                     ballTypes.size());
    // The counters have three slots whatever the size of ballTypes, so ids 0 to 2 can be indexed
    // even when the warning above was logged.
    const size_t types = 3;
    ballCounts.assign(types, 0);
    stageBallsShot.assign(types, 0);
    globalBallsShot.assign(types, 0);
    stageBallsHit.assign(types, 0);
    globalBallsHit.assign(types, 0);
    // Type 0 starts from the scene's setting, while types 1 and 2 take up the stock held in the
    // player's account.
    ballCounts[0] = StartingBalls;
    for (size_t id = 1; id < types; ++id)
        ballCounts[id] = AccountManager::GetBallCount(static_cast<int>(id));

    globalStartDukats = AccountManager::Dukats();
    scoringSystem = GetComponentInChildren<ScoringSystem>(true);

    if (Mode == GameMode::Survival) {
        rooms.clear();
        // Empty handles are dropped here, so the loops below can use each room without a null
        // check.
        for (auto& r : SurvivalData)
            if (r) rooms.push_back(r.Get());
        for (SpawnerRoom* r : rooms)
            r->DoIndexing();
        UpdateRoomActivity();
        if (!rooms.empty()) {
            // One entry is pushed per room, null if its script failed, so loadedStages[i] belongs
            // to rooms[i].
            for (SpawnerRoom* r : rooms)
                loadedStages.push_back(ParseStage(*r));
            stageRunning = false;
            stageID = 0;
            endlessSpawning = false;
            currentStage = loadedStages[0].get();
            currentRoom = rooms[0];
            SetupStartingPosition(currentRoom->ShootingSpot.Get());
            // Replaces the value set in the scene. Stage 0 gives 3000, stage 1 gives 3500 and
            // stage 4 gives 5000; ScoreTargetReached then asks for more than this, not just as
            // much.
            scoreStageTarget = survivalStage * 500 + 3000;
            Log::Info("Survival loaded!");
            StartRoutine(FirstStage());
        }
    } else {
        // The static defaults are an empty list and -1 for both numbers, so a scene opened without
        // PrepareCampaign falls through to its own playlist.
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
            // Only a run from the scene's own playlist sets the account's dukats to zero; a run
            // with launch parameters keeps the balance.
            AccountManager::SetDukats(0);
        }
        // Checked against the rooms that were really loaded, not the templates asked for: with two
        // rooms, stage 2 is refused. On refusal currentRoom stays null, and so no stage is queued
        // at the end of CheckInit.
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

    // Has to follow the mode branches above, since it counts the spawners of the rooms they put in
    // the list.
    PrewarmCopies();
    // The pose is stored relative to the mount's parent, so it stays meaningful after that parent
    // has been moved.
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
    // Ads are set up on the two phone platforms only, and an empty key for the platform skips them
    // without an error.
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

    // OnDestroy reads this flag to know that the console commands were registered. The two modes
    // start differently from here: a campaign stage waits in the queue for LateUpdate, while
    // survival was already started through the FirstStage routine and gets a telemetry recorder
    // instead.
    initDone = true;
    // A stage whose script did not parse is met too: its start says why and goes back to the map.
    if (Mode == GameMode::ScriptedLevels)
        startStageQueued = currentRoom != nullptr;
    else
        telemetry = std::make_unique<TelemetryRecorder>(*this);
}

// Walks the rooms and tops up the scene's pool for each template they use. Only the first target
// template of each spawner is considered, and empty handles are passed over.
void GameManager::PrewarmCopies() {
    // The most a busy survival run had out at once: targets beyond the room's spawners (broken
    // ones despawning), their fire trails and bursts, balls and blasts. (The scoring system makes
    // its own popups wait.) Prewarm tops a template up to a count, so the busiest room decides.
    constexpr int DespawningTargets = 4, Trails = 8, Bursts = 2, Balls = 8, Blasts = 4;
    Scene& scene = *GetScene();
    auto warm = [&](const Handle<GameObject>& t, int copies) {
        if (const GameObject* o = t.Get()) scene.Prewarm(*o, copies);
    };
    // Cleared for every room, so spawners that share a template are added up within a room but not
    // across rooms.
    std::vector<std::pair<const GameObject*, int>> perRoom; // target template, spawners using it
    for (SpawnerRoom* room : rooms) {
        perRoom.clear();
        for (TargetSpawner* spawner : room->AllSpawners()) {
            const GameObject* t =
                spawner->targetTemplates.empty() ? nullptr : spawner->targetTemplates[0].Get();
            if (!t) continue;
            auto it = std::find_if(perRoom.begin(), perRoom.end(), [t](auto& e) { return e.first == t; });
            if (it == perRoom.end())
                perRoom.emplace_back(t, 1);
            else
                ++it->second;
        }
        for (const auto& [t, spawners] : perRoom) {
            // A room with six spawners on one template asks for 6 + 4 = 10 copies. A second room
            // with three of them asks for 7, which the pool already covers.
            scene.Prewarm(*t, spawners + DespawningTargets);
            if (const BallTarget* target = t->GetComponentInChildren<BallTarget>(true)) {
                // Trails and bursts are fixed amounts per target template and do not grow with the
                // number of spawners.
                warm(target->fireTrailTemplate, Trails);
                for (auto& e : target->effectTemplates)
                    warm(e, Bursts);
                for (auto& e : target->dukatEffectTemplates)
                    warm(e, Bursts);
            }
        }
    }
    if (Launcher)
        if (const GameObject* ball = Launcher->ballTemplate.Get()) {
            scene.Prewarm(*ball, Balls);
            if (const BallProjectile* projectile = ball->GetComponentInChildren<BallProjectile>(true))
                warm(projectile->explosion, Blasts);
        }
    GameEffectFactory::CheckInit(); // the shared effects are made now, not at the first bonus hit
}

// Creates a room from each template, moves it into the stage container with the same index and
// parses its script. A template that is empty or has no SpawnerRoom is logged and adds to neither
// rooms nor loadedStages, which keeps those two in step with each other.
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
        // Null when there are fewer containers than templates, or when the collection holds an
        // empty handle; the room is then still loaded and playable at the scene root.
        StageContainer* container = i < stageContainers.size() ? stageContainers[i] : nullptr;
        if (container && container->roomOrigin) {
            Transform& origin = container->roomOrigin->transform();
            // The child list is copied because destroying children may change the original. This
            // also has to happen before the new room is attached, or the room would be destroyed
            // along with the old content.
            std::vector<Transform*> old = origin.Children();
            for (Transform* child : old)
                scene.Destroy(child->Owner());
            copy->transform().SetParent(&origin, false);
        } else {
            Log::Error("GameManager: no stage container with a room origin for stage {}; the room stays at "
                       "the scene root",
                       i);
        }
        // Clears whatever offset and scale the template was saved with, so the room sits exactly
        // on its container's origin, or on the world origin if it has no container.
        copy->transform().SetLocalPose(Vectors::Zero, Rotations::Identity());
        copy->transform().SetLocalScale(Vectors::One);
        copy->SetStatic(true);
        // The script is parsed before the push, so ParseStage sees the list's old size and takes
        // it as this stage's index.
        loadedStages.push_back(ParseStage(*room));
    }
}

// The index comes from the current length of loadedStages, so the caller must push the result,
// null included, before parsing the next room. Otherwise two stages would share one error slot.
std::unique_ptr<Stage> GameManager::ParseStage(SpawnerRoom& room) {
    const size_t index = loadedStages.size();
    // Makes an empty slot for this stage, which stays empty if the script parses. That is how
    // ScriptErrorOf tells the two cases apart.
    scriptErrors.resize(index + 1);
    const TextAsset& script = room.StageText();
    try {
        return std::make_unique<Stage>(this, script.Name, script.Text);
    } catch (const ParsingException& e) {
        // Only parsing errors turn into a null stage; an exception of another type leaves this
        // method and stops the set-up.
        scriptErrors[index] = StageScriptError::From(e, room.stageData);
        // The parser's own account follows: it quotes the line and the section around it.
        Log::Error("{} (stage {} of scene '{}' cannot be played)\n{}", scriptErrors[index]->Text(), index,
                   GetScene()->Name(), e.what());
        return nullptr;
    }
}

// Gives null both for an index out of range and for a stage that parsed. The pointer leads into
// the scriptErrors vector, so it should not be kept while further stages are being parsed.
const StageScriptError* GameManager::ScriptErrorOf(int stage) const {
    if (stage < 0 || stage >= static_cast<int>(scriptErrors.size())) return nullptr;
    const auto& e = scriptErrors[static_cast<size_t>(stage)];
    return e ? &*e : nullptr;
}

// Records the component and decides when its set-up function runs. Say a panel registers first,
// then ScoringSystem, then AimPanel: the panel's function is stored, the two vital ones run at
// once, and the panel's runs right after AimPanel's. Whatever registers later is set up
// immediately.
void GameManager::RegisterComponent(GameComponent* component, ComponentInitFunction initFunc) {
    allComponents.push_back(component);
    // This is the concrete class of the object, and GetGameComponent looks up by exactly that
    // class, so asking for a base class will not find it. Registration must come after
    // construction, because inside a base constructor typeid would name the base.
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
                // The deferred functions run in the order they were registered. The vital list is
                // empty by now, so a component registered by one of them is set up at once instead
                // of being stored again.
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

// A component that is not in the list is ignored.
void GameManager::UnregisterComponent(GameComponent* component) {
    std::erase(allComponents, component);
}

void GameManager::PlayClick() {
    GameManager* gm = GetInstance();
    if (gm) {
        // When a manager exists but lacks the source or the clip, the click is silent; the scene's
        // own source below is not tried.
        if (gm->uiAudio && gm->sndClick) gm->uiAudio->PlayOneShot(gm->sndClick);
        return;
    }
    // The map has no game manager: its menu clicks with the scene's own "UiClick" source.
    Engine* engine = Engine::CurrentOrNull();
    GameObject* ui = engine ? engine->ActiveScene().Find("UiClick") : nullptr;
    if (AudioSource* s = ui ? ui->GetComponent<AudioSource>() : nullptr) s->PlayOneShot(s->Clip);
}

// ---- debug console ----

void GameManager::RegisterConsoleCommands() {
    // The commands are static functions that hold no manager pointer: those that need the manager
    // ask for it at each call and do nothing if there is none.
    DebugConsole::RegisterCommand("addBalls", "Adds [Y] balls of [X] type",
                                  std::function<void(int, int)>(CON_addBalls));
    DebugConsole::RegisterCommand("addDukats", "Adds [X] dukats", std::function<void(int)>(CON_addDukats));
    DebugConsole::RegisterCommand("loadScene", "Loads scene [X]", std::function<void(int)>(CON_loadScene));
    DebugConsole::RegisterCommand("advanceSurvival", "Advances survival by [X] times 4 stages",
                                  std::function<void(int)>(CON_advanceSurvival));
    DebugConsole::RegisterCommand("clearData", "Factory reset of the game",
                                  std::function<void()>(CON_clearData));
}

void GameManager::UnregisterConsoleCommands() {
    // These names must match the ones registered above, so a new command has to be added in both
    // places.
    for (const char* name : {"addBalls", "addDukats", "loadScene", "advanceSurvival", "clearData"})
        DebugConsole::UnregisterCommand(name);
}

void GameManager::CON_addBalls(int typeID, int count) {
    if (GameManager* gm = GetInstance()) gm->AddBalls(typeID, count);
}

// Changes the account directly, so it also works without a manager.
void GameManager::CON_addDukats(int amount) {
    AccountManager::SetDukats(Util::SaturatingAdd(AccountManager::Dukats(), amount));
}

void GameManager::CON_loadScene(int index) {
    const SceneEntry* entry = SceneList::At(index);
    // An unknown index is only logged, and the current scene goes on.
    if (!entry) {
        Log::Error("loadScene: there is no scene {}", index);
        return;
    }
    Engine::Current().LoadScene(entry->Name);
}

void GameManager::CON_advanceSurvival(int n) {
    // With n = 2 the counter moves on by 8 stages. Nothing else changes here: the stage being
    // played and its score target stay as they are.
    if (GameManager* gm = GetInstance()) gm->survivalStage += 4 * n;
}

void GameManager::CON_clearData() {
    UserData::ClearAllData();
    UserData::Save();
    Engine::Current().Quit();
}
