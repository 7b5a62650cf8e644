/*
 * Keeps the stock of balls per type, decides when the player may shoot, and puts targets, bonuses
 * and timed effects into the room. Stock changes made through AddBalls or SetBalls end in
 * AutoSwitchBalls, which moves an empty selection to a type in stock where it can. Spawning is
 * driven from the frame: StepSpawning counts spawnDelay down and calls SpawnNow, and the targets
 * report back through the Notify methods, whose activeTargets count helps to limit further spawns.
 * Effects share one slot, currentEffect, which StartEffect fills, StepEffect ages and
 * EndCurrentEffect empties.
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

#include <cmath>

// Ball stock, shooting gates, spawning, bonuses and effects, and the shot and hit notifications.

// ---- notifications ----

void GameManager::NotifyBallShot(int typeID) {
    // The controls tutorial kicks for the player, who cannot act on it yet: the ball comes back to the
    // stock and the shot counts for nothing.
    if (Launcher && Launcher->KickIsDemonstration()) {
        // A temporarily unlimited type is not refunded. AddBalls refuses to take such a type from
        // the stock but would still add to it, so a refund here would create a ball.
        if (SelectedBallID() != TemporaryBallInfinity) AddBalls(SelectedBallID(), 1);
        return;
    }
    // Counted before the range check, so a shot with an unknown type still counts for the stage,
    // though not in the per-type tallies.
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

// activeTargets goes up here and down in NotifyTargetHit or NotifyTargetHidden. A target must end
// in one of the two calls, not both, or the count drifts and StepSpawning allows too many or too
// few targets.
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
    // Without a current stage nothing ends, in survival as well as in the campaign.
    if (!currentStage) return;
    if (Mode == GameMode::ScriptedLevels) {
        // Only a stage being played can run out of balls: on the way to the next stage the stock
        // is empty until that stage starts and fills it.
        if (currentStage->IsDone() || !stageRunning) return;
        // Running dry ends a bonus level with a grade for what was achieved, while an ordinary
        // stage is lost.
        if (currentStage->BonusLevel) {
            currentStage->GradeNow();
        } else {
            // The first reason stays: if a failed hit block has already set one, the empty stock
            // does not replace it.
            if (failReason.empty()) failReason = "Out of balls!";
            currentStage->FailNow();
        }
    } else if (stageRunning) {
        SurvivalGameOver();
    }
}

// The range is checked against ballCounts, so the four shot and hit tallies must be at least as
// long as that list. An unknown type reads as 0.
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
    // Spending a temporarily unlimited type leaves its real stock as it was, ready for when the
    // unlimited state ends. Gains still go in.
    if (count < 0 && typeID == TemporaryBallInfinity) return;
    int& stock = ballCounts[static_cast<size_t>(typeID)];
    if (stock == Unlimited) return;
    // Never negative, and never so high that it reads as unlimited.
    stock = std::clamp(Util::SaturatingAdd(stock, count), 0, Unlimited - 1);
    // From here type 0 is not written to the account, and the other types are written in survival
    // or shopping mode only. What is saved is the clamped stock, not the raw sum.
    if (typeID > 0 && (Mode == GameMode::Survival || shoppingMode))
        AccountManager::SetBallCount(typeID, stock);
    AutoSwitchBalls();
}

// Stores the count as given, without the clamp or the account write of AddBalls. This is how a
// stock can become Unlimited, a value AddBalls stops just short of.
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

// Leaves the selection alone while it has stock or while some type is temporarily unlimited.
// Otherwise the lowest stocked id from 0 to 2 wins: with stocks 0, 0, 4 and type 0 selected, the
// choice moves to 2. Higher ids are not picked automatically. If all three are empty the selection
// stays, and CanShoot refuses on the count.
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

// True only for the exact pattern of type 0 unlimited and types 1 and 2 empty. One ball of type 1
// or 2 makes it false, and a temporarily unlimited type is not considered.
bool GameManager::InfiniteBalls() const {
    return ballCounts.size() >= 3 && ballCounts[0] == Unlimited && ballCounts[1] == 0 && ballCounts[2] == 0;
}

bool GameManager::AnyBalls() const {
    return std::any_of(ballCounts.begin(), ballCounts.end(), [](int c) { return c > 0; });
}

bool GameManager::PlayerInControl() const {
    return stageRunning && scoringSystem && scoringSystem->Alive() && !cameraGimmick && InputEnabled;
}

// PlayerInControl comes first because it proves scoringSystem is not null before the later use.
// Survival may shoot without a current stage; the campaign may not.
bool GameManager::CanShoot() const {
    return PlayerInControl() && ShootingEnabled && (Mode == GameMode::Survival || currentStage) &&
           stageRunning && scoringSystem->Alive() && GetBallCount(SelectedBallID()) > 0;
}

// ---- spawning, bonuses, effects ----

void GameManager::SpawnNow() {
    if (!currentRoom || currentRoom->AllSpawners().empty()) return;
    const auto& spawners = currentRoom->AllSpawners();
    // Difficulty runs from 0 to 1 over the first 20 survival stages and then stays at 1. Stage 5
    // gives 0.25, a quarter of the way from the start values to the end values.
    const float t = Mathf::Clamp01(survivalStage / 20.0f);
    TargetSpawner* spawner =
        spawners[static_cast<size_t>(Random::Range(0, static_cast<int>(spawners.size())))];
    // An occupied spawner ends the attempt without touching spawnDelay. The delay stays below
    // zero, so StepSpawning can try another random spawner on the next frame.
    if (spawner->HasTarget()) return;
    int dukats = 0;
    float timeBonus = 0;
    if (DukatSpawnChance())
        dukats = DukatSpawnAmount();
    else if (TimeSpawnChance())
        timeBonus = 3;
    // Added, not assigned: the delay is slightly negative by now, and keeping that overshoot holds
    // the average rate steady whatever the frame length.
    spawnDelay += Random::Range(0.75f, 1.25f) * Mathf::LerpUnclamped(startDelay, endDelay, t);
    std::optional<EffectId> effect;
    // At most one effect target appears until effectSpawned is cleared, and a negative
    // effectSpawnTime turns them off.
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
    // The bonus grows by 15% of its base per stage up to stage 20. With a multiplier of 1 the
    // chance is 1 in 30 at stage 0 and 4 in 30 from stage 20 on.
    return Random::Range(0.0f, 30.0f) < DukatChanceMultiplier * (1 + 0.15f * std::min(20, survivalStage));
}

int GameManager::DukatSpawnAmount() {
    if (endlessSpawning) return Random::Range(dukatRangeMin, dukatRangeMax);
    // Amounts are multiples of 50, and the stage part uses whole division: at stage 7 it is 3, so
    // a roll of 2 gives 250. It stops growing at stage 20.
    return (std::min(10, survivalStage / 2) + Random::Range(1, 5)) * 50;
}

bool GameManager::TimeSpawnChance() {
    if (endlessSpawning) return Random::Range(0.0f, 1.0f) < timeChance;
    // Rolled by SpawnNow only after the dukat roll has failed, so a target carries one bonus at
    // most.
    return Random::Range(0.0f, 30.0f) < 0.5f * (1 + 0.15f * std::min(20, survivalStage));
}

// Switches spawning on in any mode and replaces the stage-based odds and amounts with these fixed
// ones. A null listener makes the manager itself the listener.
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
    // A cooldown of zero or less leaves the running delay as it is.
    if (cooldown > 0) spawnDelay = cooldown;
}

void GameManager::ApplyTimeBonus(float bonus) {
    if (!stageRunning) return;
    if (Mode == GameMode::ScriptedLevels) {
        if (currentStage) currentStage->OffsetTimer(-bonus);
    } else {
        // Survival compares stageTime with its limit, so winding the clock back gives time. It
        // stops at zero: a bonus of 3 at second 2 gives back only 2.
        stageTime = std::max(0.0f, stageTime - bonus);
    }
}

void GameManager::StartEffect(AGameEffect* effect, bool indefinite) {
    // Never two at once: the old one undoes its change before the new one makes its own.
    EndCurrentEffect();
    primedEffect = nullptr;
    indefiniteEffect = indefinite;
    effectTime = 0;
    // A null effect therefore just ends the current one.
    if (!effect) return;
    currentEffect = effect;
    AdoptWrittenSpeed();
    effect->StartEffect(*this);
    AdoptWrittenSpeed(); // a speed effect's speed is the game's; a pause holds it
    effectStartedEvent.Raise();
}

void GameManager::StartEffect(EffectId effect, bool indefinite) {
    StartEffect(GameEffectFactory::Instance(effect), indefinite);
}

void GameManager::StopEffect() {
    EndCurrentEffect();
    primedEffect = nullptr;
    indefiniteEffect = false;
}

void GameManager::EndCurrentEffect() {
    if (!currentEffect) return;
    AdoptWrittenSpeed();
    currentEffect->StopEffect(*this);
    // The effect gave the speed back: a pause taken under it unpauses to that speed, not to the
    // effect's, and a paused game (a restart from the menu) stays paused.
    AdoptWrittenSpeed();
    // Cleared before the event goes out, so listeners already see that no effect is running.
    currentEffect = nullptr;
    effectStoppedEvent.Raise();
}

// A timed effect runs out on game time, but never while a speed ramp runs or the game is paused:
// its stop would set the speed under the ramp's feet.
void GameManager::StepEffect(float delta) {
    if (!currentEffect) return;
    currentEffect->UpdateEffect(*this);
    // Tested again because UpdateEffect may itself have stopped the effect.
    if (indefiniteEffect || !currentEffect) return;
    effectTime += delta;
    if (effectTime >= currentEffect->Duration() && !speedRamping && Time::TimeScale() > 0) EndCurrentEffect();
}

void GameManager::GA_DukatsCheck(std::string_view itemType, std::string_view itemID) {
    const int balance = AccountManager::Dukats();
    if (balance == LastGADukats) return;
    // Changes since the last call are merged into one net event: gaining 100 and spending 30
    // reports a source of 70. The difference is taken in double so that it cannot overflow an
    // integer.
    const auto flow = balance > LastGADukats ? GameAnalyticsSdk::ResourceFlowType::Source
                                             : GameAnalyticsSdk::ResourceFlowType::Sink;
    GameAnalyticsSdk::AddResourceEvent(
        flow, "Dukat", static_cast<float>(std::abs(static_cast<double>(balance) - LastGADukats)), itemType,
        itemID);
    LastGADukats = balance;
}
