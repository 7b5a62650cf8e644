#pragma once
// The one central component of a game scene: mode of play, rooms and parsed stages, the ball stock,
// the stage clock, the current game effect, automatic spawning, camera moves and navigation. Every
// other game component reaches the rest of the game through it (GameManager::GetInstance()).
//
// The frame, in the order the rules give it (Update):
//   1. gameplay clock (real time)          6. debug speed key (M)
//   2. camera rig yaw                      7. automatic spawning
//   3. back-to-map tooltip cooldown        8. campaign: stage script and its end test
//   4. stage timer and current effect      9. survival: time-up test, then score test
//   5. shadow ramp
// After the frame (LateUpdate) a queued stage start runs.
#include "Core/BallDefinition.h"
#include "Core/GameMode.h"
#include "Core/HeadlessFeedback.h"
#include "Core/StageScriptError.h"
#include "Logic/ComboMode.h"
#include "Logic/IStageContext.h"
#include "Logic/ITargetListener.h"
#include "Logic/Stage.h"
#include "Logic/StageIteration.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Event.h"
#include "Platform/Fields.h"
#include "ProgressionScene/LevelData.h"

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

class AGameEffect;
class Animator;
class AudioSource;
class BallLauncher;
class Camera;
class GameComponent;
class ScoringSystem;
class ShopContainer;
class SpawnerRoom;
class StageContainer;
class TelemetryRecorder;

class GameManager : public Component, public IStageContext, public ITargetListener {
public:
    static constexpr float DefaultBallTTL = 3.0f;
    static constexpr int DefaultMaxActiveTargets = 10;
    // Marks a stock that is never used up. AddBalls caps ordinary stock at Unlimited - 1, so
    // adding balls can't turn a finite stock into this value by accident; SetBalls stores it as
    // given.
    static constexpr int Unlimited = INT_MAX;

    using ComponentInitFunction = std::function<void()>;

    // --- launch parameters (kept across scene loads; set by the progression map) ---
    static inline std::string sceneName;
    static inline std::vector<LevelData> launchLevels;
    static inline std::vector<Handle<GameObject>> launchStages; // room templates
    static inline int stageStart = -1;
    static inline int stageAnchor = -1;
    static inline bool stageFirstTime = false;
    static inline bool shopAtEnd = false;
    // The balance at the last analytics report. GA_DukatsCheck reports the difference from it, and
    // being static it keeps its value when a scene's manager is replaced, so the same dukats
    // aren't reported again.
    static inline int LastGADukats = 0;

    // Two parameters share their names with the static fields sceneName and shopAtEnd. A
    // definition that keeps these names has to write GameManager:: in front of the fields, or it
    // assigns the parameters to themselves.
    static void PrepareCampaign(std::string sceneName, std::vector<Handle<GameObject>> stages,
                                std::vector<LevelData> levels, int firstStage, int progressionAnchor,
                                bool firstTime, bool shopAtEnd);

    // --- configuration ---
    GameMode Mode = GameMode::Survival;
    std::vector<Handle<GameObject>> CampaignPlaylist; // room templates
    int StartingStage = 0;
    std::vector<Handle<SpawnerRoom>> SurvivalData;
    bool AutoAnnouncements = true;
    ::ComboMode ComboMode = ::ComboMode::On;
    int StartingBalls = 15;
    bool HitBallReward = true;
    Handle<Camera> MainCamera;
    std::string ProgressionScene;
    float BallTTL = DefaultBallTTL;
    Handle<AudioSource> uiAudio;
    AudioClipRef sndClick;
    Handle<GameObject> ShootingSpot;
    Handle<GameObject> CameraSpinner;
    Handle<BallLauncher> Launcher;
    Handle<Animator> playerAnimator;
    Handle<ShopContainer> shop;
    Handle<AudioSource> timeWarpAudio;
    AudioClipRef timeSlowDown;
    AudioClipRef timeSpeedUp;
    // The score has to be above this value, not equal to it: with 5000, a stage score of 5000
    // isn't enough and 5001 is. See ScoreTargetReached.
    int scoreStageTarget = 5000;
    float stageBonusTimeLimit = 30;
    int maxActiveTargets = DefaultMaxActiveTargets;
    // Mean seconds that SpawnNow adds between spawns, blended from start to end over survival
    // stages 0 to 20. With both at 0.5 the mean stays constant, and the random factor spreads it
    // from 0.375 to 0.625.
    float startDelay = 0.5f, endDelay = 0.5f;
    // Bounds of a spawned target's lifetime, blended over the same 20 survival stages. A target
    // lives 5 to 10 seconds at stage 0, 3.25 to 6.5 at stage 10, and 1.5 to 3 from stage 20 on.
    // Keep each Min at or below its Max at both ends, or the random range is turned round.
    float targetWindowMinStart = 5, targetWindowMinEnd = 1.5f, targetWindowMaxStart = 10,
          targetWindowMaxEnd = 3;
    // The position in this list is the ball type ID, so reordering it changes what a stored ID
    // refers to.
    std::vector<BallDefinition> ballTypes;
    // The player's own choice. It is kept but not used while TemporaryBallInfinity names a type,
    // so the choice comes back when that ends.
    int selectedBallType = 0;
    Event stageStartedEvent, stageEndedEvent, gameOverEvent;
    // Raised after an effect's start (it is the current one) and after its stop (there is none).
    Event effectStartedEvent, effectStoppedEvent;
    Handle<GameObject> backToMapTooltip;
    float mapTooltipCooldown = 0;
    Handle<GameObject> confettiCannons;
    // ID of a ball type that is free for now, or -1 for none. While it is set, that type is the
    // selected one, GetBallCount gives Unlimited for it and AddBalls takes none away; the real
    // stock underneath stays as it was.
    int TemporaryBallInfinity = -1;
    // Scales the chance that a spawned target carries dukats. At 1 and survival stage 0 the chance
    // is 1 in 30, at 3 it is 3 in 30. Endless spawning uses its own chance and ignores this.
    float DukatChanceMultiplier = 1;

    static void Fields(FieldList<GameManager>& f);

    // --- access and registry ---
    static GameManager* GetInstance();
    // The manager if one is set and alive, without looking for one (for components going away).
    static GameManager* Existing() { return instance.Get(); }
    void CheckInit();
    void RegisterComponent(GameComponent* component, ComponentInitFunction initFunc);
    void UnregisterComponent(GameComponent* component);
    // Looks up the exact type T, so a base class doesn't find a component stored under its derived
    // type. A type that isn't registered makes at() throw std::out_of_range rather than give null,
    // and the static_cast relies on the registry having stored the right object under the key.
    template <class T> T* GetGameComponent() const {
        return static_cast<T*>(singleInstances.at(std::type_index(typeid(T))));
    }
    const std::vector<GameComponent*>& AllComponents() const { return allComponents; }
    static void PlayClick();
    // The screen UI plugs in here; null goes back to the headless feedback.
    void SetFeedback(IGameFeedback* feedback) { this->feedback = feedback ? feedback : &headless; }
    // A reference is possible because the pointer is never null: it starts at the headless object,
    // and SetFeedback puts that object back when given null.
    IGameFeedback& Feedback() const { return *feedback; }
    HeadlessFeedback& Headless() { return headless; }

    GameManager();
    // Defined out of line because TelemetryRecorder is only forward declared here, and unique_ptr
    // needs the full type to destroy it.
    ~GameManager() override;

    // --- engine hooks ---
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // --- stage lifecycle ---
    void StartStage();
    void SurvivalGameOver();
    void RecoverGame(float minTime, int minBasicBalls);
    void SaveData(bool includeBalls);
    // "SURVIVAL", or the campaign stage's key in player data (LevelKey of the current stage).
    const std::string& StageKey() const;
    // "progression.levels.<scene>_<stage>": where a campaign stage's grade is stored. Written into a
    // buffer the manager keeps, so asking takes no new memory; valid until the next call.
    const std::string& LevelKey(int stage) const;

    // --- navigation and pause ---
    bool RestartStage();
    bool OnNextStage();
    void OnBackToCampaign();
    void GoToShop();
    void ReturnFromShop();
    void PauseTheGame(bool pause, float transition);

    // --- notifications ---
    void NotifyBallShot(int typeID);
    void NotifyTargetHitWithBall(int typeID);
    // The three target notifications only move counters and don't look at the source. Each target
    // shown should be followed by one hit or one hidden report, since either of them takes it off
    // the active count.
    void NotifyTargetShown(ITarget& source) override;
    void NotifyTargetHit(ITarget& source) override;
    void NotifyTargetHidden(ITarget& source) override;
    void NotifyBallsDepleted();
    // With global false the count comes from the stage counters, with true from the global ones.
    // An ID outside the stock gives 0.
    int GetBallsShot(int typeID, bool global) const;
    int GetBallsHit(int typeID, bool global) const;

    // --- ball stock and gates ---
    int GetBallCount(int ballTypeID) const;
    void AddBalls(int typeID, int count);
    // Stores the count as given, so this is the way to make a stock Unlimited. Unlike AddBalls it
    // doesn't write to the account.
    void SetBalls(int typeID, int count) override;
    void AutoSwitchBalls();
    // Goes through the temporary type first, so code that asks about the ball in hand should use
    // this and not selectedBallType.
    int SelectedBallID() const {
        return TemporaryBallInfinity >= 0 ? TemporaryBallInfinity : selectedBallType;
    }
    const BallDefinition* SelectedBallType() const;
    int SelectedBallsCount() const { return GetBallCount(SelectedBallID()); }
    bool InfiniteBalls() const;
    bool AnyBalls() const;
    bool PlayerInControl() const;
    bool CanShoot() const;
    int BallTypes() const { return static_cast<int>(ballTypes.size()); }
    const std::vector<int>& BallCounts() const { return ballCounts; }

    // --- spawning, bonuses, effects ---
    void SpawnNow();
    bool DukatSpawnChance();
    int DukatSpawnAmount();
    bool TimeSpawnChance();
    void ApplyTimeBonus(float bonus);
    void StartEffect(AGameEffect* effect, bool indefinite);
    void StopEffect() override;
    void PrimeEffect(AGameEffect* effect) { primedEffect = effect; }
    AGameEffect* CurrentEffect() const { return currentEffect; }
    AGameEffect* PrimedEffect() const { return primedEffect; }
    bool IsEffectActive() const { return currentEffect != nullptr; }
    bool EffectIndefinite() const { return indefiniteEffect; }
    float EffectTimer() const { return effectTime; }
    static void GA_DukatsCheck(std::string_view itemType, std::string_view itemID);

    // --- debug console commands (registered at start-up) ---
    static void RegisterConsoleCommands();
    static void UnregisterConsoleCommands();
    static void CON_addBalls(int typeID, int count);
    static void CON_addDukats(int amount);
    static void CON_loadScene(int index);
    static void CON_advanceSurvival(int n);
    static void CON_clearData();

    // --- camera moves ---
    void SetupStartingPosition(GameObject* target);
    void UpdateRoomActivity();
    Routine TransitionCameraTo(Vec3 targetPosition, Quat targetRotation, float time, bool doSetup);
    Routine SimpleCameraTransition(Vec3 targetPosition, Quat targetRotation, float time);
    Routine SimpleCameraTransition(Handle<GameObject> targetMarker, float time);
    void MoveCameraTo(GameObject* targetMarker, float time);
    void ResetCamera();
    Routine DoCameraSpin(Vec3 origin, float radius, float initialTimeScale, float spinTimeScale,
                         bool playSounds);
    void SpinCameraAround(Vec3 point);
    void RampShadowDistance(float target, float time);
    // Ramps the pause over real time: `target` 0 stops the game, 1 gives it its own speed back.
    Routine RampSpeed(float target, float transitionTime);
    // The speed the game runs at without a pause (spins, effects); a pause holds whatever is set here.
    void SetGameSpeed(float speed);
    float GameSpeed() const { return gameSpeed; }
    bool PauseWanted() const { return pauseWanted; }
    bool CameraAttached() const { return !transitionPhase && !cameraGimmick; }
    // While the controls tutorial shows the aim, the stage clock (the one the player sees) waits.
    bool TutorialHoldsClock() const;

    // --- read-only state ---
    float StageTime() const { return stageTime; }
    SpawnerRoom* CurrentRoom() const { return currentRoom; }
    Stage* CurrentStage() const { return currentStage; }
    bool StageActive() const { return stageRunning; }
    int SurvivalStage() const { return survivalStage; }
    int StageID() const { return stageID; }
    int StageStartScore() const { return stageStartScore; }
    int StageScore() const override;
    bool ScoreTargetReached() const { return StageScore() > scoreStageTarget; }
    bool InTransition() const { return transitionPhase; }
    bool ShoppingMode() const { return shoppingMode; }
    float TotalGameplayTime() const { return totalGameplayTime; }
    int GlobalStartDukats() const { return globalStartDukats; }
    int StageStartDukats() const { return stageStartDukats; }
    int RecoveryCount() const { return recoveryCount; }
    int Restarts() const { return restarts; } // stage restarts in this scene
    int ActiveTargets() const { return activeTargets; }
    int StageTargetsSpawned() const { return stageTargetsSpawned; }
    int GlobalTargetsSpawned() const { return globalTargetsSpawned; }
    bool IsTimescalingAvailable() const;
    ScoringSystem* Scoring() const { return scoringSystem; }
    const std::vector<std::unique_ptr<Stage>>& LoadedStages() const { return loadedStages; }
    // Every script of the scene is parsed when it loads; a stage whose script failed has no Stage
    // (null in LoadedStages) and this says why; null for a stage that parsed.
    const StageScriptError* ScriptErrorOf(int stage) const;
    // Raised when play reaches such a stage: it is not started, a message names the file and line,
    // and once the player has read it the game goes back to the map.
    Event stageScriptFailedEvent;
    bool RefusingBrokenStage() const { return leavingBrokenStage; }
    // Why the last campaign stage failed, in the player's words ("Too slow! 2 of 3 needed", "Out of
    // balls!"); empty while it runs or after a success.
    const std::string& StageFailReason() const { return failReason; }
    // Live reload (GameManagerReload.cpp): puts a freshly parsed script in place of stage `index`.
    // The stage being played keeps its old script until it starts again; replaced stages are kept
    // alive, since targets still shown may report to their elements.
    void ReplaceStage(size_t index, std::unique_ptr<Stage> stage);
    bool IsStagePlayed(size_t index) const;
    // Called at the top of every stage start, before the stage is chosen (tools such as live reload).
    std::function<void()> BeforeStageStart;
    const std::vector<SpawnerRoom*>& Rooms() const { return rooms; }
    StageIteration RetryMode() const { return retryMode; }
    bool InitDone() const { return initDone; }
    bool CameraGimmick() const { return cameraGimmick; }
    bool EndlessSpawning() const { return endlessSpawning; }
    float SpawnDelay() const { return spawnDelay; }
    void SetSpawnDelay(float seconds) { spawnDelay = seconds; }
    int EffectSpawnTime() const { return effectSpawnTime; }
    bool SpeedRamping() const { return speedRamping; }
    TelemetryRecorder* Telemetry() const { return telemetry.get(); }
    void SetSurvivalStage(int stage) { survivalStage = stage; }
    void SetStageTime(float t) { stageTime = t; }

    // Turns off control as a whole: PlayerInControl is false without it, and so is CanShoot.
    // ShootingEnabled blocks just the shot and leaves PlayerInControl as it is.
    bool InputEnabled = true;
    bool ShootingEnabled = true;

    // --- IStageContext (what the running stage script asks for) ---
    float DeltaTime() const override;
    ITargetSpawner* GetSpawner(std::string_view tag) override;
    void HideAll(float cooldown) override;
    void StartEndlessSpawning(ITargetListener* listener, float dukatChance, int dukatMin, int dukatMax,
                              float timeChance) override;
    // Clears just the flag. The listener and chances keep their old values, which does no harm
    // because SpawnNow and the chance methods look at the flag before they read them.
    void StopEndlessSpawning() override { endlessSpawning = false; }
    void SetMaxActiveTargets(int count) override { maxActiveTargets = count; }
    void SetInputEnabled(bool enabled) override { InputEnabled = enabled; }
    void SetShootingEnabled(bool enabled) override { ShootingEnabled = enabled; }
    bool SelectBalls(int ballTypeId) override;
    void StartEffect(EffectId effect, bool indefinite) override;
    void MoveCameraHome(float time) override;
    bool MoveCameraTo(std::string_view objectName, float time) override;
    TransitionResult TransitionObject(std::string_view objectName, std::string_view state,
                                      float time) override;
    bool StartControlsTutorial(std::string_view spawnerTag) override;
    bool ShowMessage(std::string_view text) override { return feedback->ShowMessage(text); }
    bool IsMessageVisible() const override { return feedback->IsMessageVisible(); }
    void Announce(std::string_view text, const std::array<float, 4>& color, float length) override {
        feedback->Announce(text, color, "", length);
    }
    void AnnounceStock(std::string_view name) override { feedback->AnnounceStock(name); }
    void AnnounceWithSound(std::string_view text, const std::array<float, 4>& color, std::string_view sound,
                           float length) override {
        feedback->Announce(text, color, sound, length);
    }
    bool IsCampaign() const override { return Mode == GameMode::ScriptedLevels; }
    int SurvivalStageNumber() const override { return survivalStage; }
    // Inside the class the field ComboMode hides the enum of the same name, so the type needs the
    // leading colons.
    void SetComboMode(::ComboMode mode) override { ComboMode = mode; }
    void SetAutoAnnouncements(bool on) override { AutoAnnouncements = on; }
    void SetBallTTL(float seconds) override { BallTTL = seconds; }
    void SetHitBallReward(bool on) override { HitBallReward = on; }

private:
    void CampaignStageEnd();
    void SurvivalStageCleared();
    void LoadCampaignRooms(const std::vector<Handle<GameObject>>& templates);
    // The room's script parsed in full; null (and the reason kept) when it does not parse.
    std::unique_ptr<Stage> ParseStage(SpawnerRoom& room);
    void RefuseBrokenStage(const StageScriptError& error);
    // A hit block that has failed says so at once; true when it (or a block inside it) did.
    bool AnnounceFailedHitBlocks(const ASeqenceElement& element);
    // Copies the busiest moments of play make wait ready in the scene's pool before the first stage.
    void PrewarmCopies();
    Routine FirstStage();
    void StopManagerRoutines();
    void LeaveForMap();
    void SetTrigger(int id);
    void ProgressionEvent(int status, bool withScore);
    void TelemetryTick();
    StageContainer* ContainerOf(int id) const;
    void StepCameraYaw();
    void StepSpawning();
    void StepEffect(float delta);
    void EndCurrentEffect();

    // Points at a member that is constructed after it, which is allowed because only the address
    // is taken here. A screen UI set later isn't owned, so it has to be replaced through
    // SetFeedback before it is destroyed.
    IGameFeedback* feedback = &headless;
    HeadlessFeedback headless;

    // --- run-time state ---
    bool initDone = false;
    std::vector<std::unique_ptr<Stage>> loadedStages;
    std::vector<std::unique_ptr<Stage>> replacedStages;
    std::vector<std::optional<StageScriptError>> scriptErrors; // by stage, beside loadedStages
    bool leavingBrokenStage = false;
    std::string failReason;
    std::vector<const ASeqenceElement*> failedBlocksTold; // this play's, so each is told once
    std::vector<SpawnerRoom*> rooms;
    int stageID = 0;
    mutable std::string levelKey; // LevelKey's buffer
    SpawnerRoom* currentRoom = nullptr;
    Stage* currentStage = nullptr;
    bool stageRunning = false;
    int stageStartScore = 0, stageStartDukats = 0;
    Vec3 defaultCameraOffset{0, 0, 0};
    Quat defaultCameraRotation{1, 0, 0, 0};
    int animSideStepping = -1, animKick = -1, animSuccess = -1, animFail = -1;
    ScoringSystem* scoringSystem = nullptr;
    float stageTime = 0;
    float spawnDelay = 2;
    int activeTargets = 0;
    int survivalStage = 0;
    bool transitionPhase = false;
    bool shoppingMode = false;
    std::vector<int> ballCounts{0}, stageBallsShot{0}, globalBallsShot{0}, stageBallsHit{0},
        globalBallsHit{0};
    int stageTargetsSpawned = 0, globalTargetsSpawned = 0;
    int globalStartDukats = 0;
    std::vector<GameComponent*> allComponents;
    std::vector<ComponentInitFunction> deferedInits;
    std::map<std::type_index, GameComponent*> singleInstances;
    std::vector<std::type_index> vitalComponents;
    float totalGameplayTime = 0;
    int recoveryCount = 0;
    int restarts = 0;
    std::unique_ptr<TelemetryRecorder> telemetry;
    bool cameraGimmick = false;
    StageIteration retryMode = StageIteration::FirstRunFirstTime;
    std::vector<StageContainer*> stageContainers;
    AGameEffect* currentEffect = nullptr;
    AGameEffect* primedEffect = nullptr;
    bool indefiniteEffect = false;
    float effectTime = 0;
    int effectSpawnTime = -1;
    bool effectSpawned = false;
    bool endlessSpawning = false;
    ITargetListener* endlessListener = nullptr;
    float dukatsChance = 0;
    int dukatRangeMin = 0, dukatRangeMax = 0;
    float timeChance = 0;
    float shadowDistanceStart = 20, shadowDistanceTarget = 20, shadowAdjustSpeed = 0, shadowPhase = 0;
    bool animatingShadowDistance = false;
    bool startStageQueued = false;
    int lastIntStageTime = 0;
    float spinVelocity = 0;
    double lastBackClick = -1000;
    RoutineHandle speedRampRoutine;
    float prePauseScale = 1;
    bool speedRamping = false;
    // The time scale is gameSpeed x pauseFactor. A speed written straight to the clock (an effect, a
    // debug key) is taken over as the game's speed the next time the manager looks.
    float gameSpeed = 1, pauseFactor = 1, writtenScale = 1;
    bool pauseWanted = false;
    void ApplySpeed();
    void AdoptWrittenSpeed();

    static inline Handle<GameManager> instance;
};
