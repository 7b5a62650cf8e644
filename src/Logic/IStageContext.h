#pragma once
// Everything a running stage script asks of the game around it: the room's spawners, automatic
// spawning, the player's controls, effects, the camera, moving room parts, messages and
// announcements. The game manager implements it; the checker parses without one, and tests drive
// scripts with a fake.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ComboMode.h"
#include "Logic/ITargetListener.h"
#include "Logic/ITargetSpawner.h"

#include <array>
#include <optional>
#include <string_view>

class IStageContext {
public:
    virtual ~IStageContext() = default;

    // Scaled seconds of the current frame (zero while paused, longer under fast forward).
    virtual float DeltaTime() const = 0;

    // Score gained since the stage started.
    virtual int StageScore() const = 0;

    // The current room's spawner with this tag, or none.
    virtual ITargetSpawner* GetSpawner(std::string_view tag) = 0;
    // Hides the targets of every spawner of the room; a positive cooldown also delays automatic spawns.
    virtual void HideAll(float cooldown) = 0;
    virtual void StartEndlessSpawning(ITargetListener* listener, float dukatChance, int dukatMin,
                                      int dukatMax, float timeChance) = 0;
    virtual void StopEndlessSpawning() = 0;
    // The most targets automatic spawning keeps shown at once (10 at every stage start).
    virtual void SetMaxActiveTargets(int count) = 0;

    virtual void SetInputEnabled(bool enabled) = 0;
    virtual void SetShootingEnabled(bool enabled) = 0;
    virtual bool SelectBalls(int ballTypeId) = 0; // false for a type without balls

    // An indefinite effect runs until StopEffect; it replaces any running one.
    virtual void StartEffect(EffectId effect, bool indefinite) = 0;
    virtual void StopEffect() = 0;

    // Moves the camera back to its mount at the shooting spot over `time` seconds.
    virtual void MoveCameraHome(float time) = 0;
    // Moves the camera to the pose of the room object with this name; false when the room has none.
    virtual bool MoveCameraTo(std::string_view objectName, float time) = 0;

    enum class TransitionResult { Started, NoObject, NoSlider, NoState };
    // Moves a room part (its position slider) to a named state; a time of 0 or less uses its default.
    virtual TransitionResult TransitionObject(std::string_view objectName, std::string_view state,
                                              float time) = 0;

    // Starts the aiming tutorial towards the spawner with this tag; false when the room has none.
    virtual bool StartControlsTutorial(std::string_view spawnerTag) = 0;

    // Shows the message panel with this text, without a sound; false when there is no panel.
    virtual bool ShowMessage(std::string_view text) = 0;
    virtual bool IsMessageVisible() const = 0;

    // Queues an announcement; colour is red, green, blue, alpha in 0..1.
    virtual void Announce(std::string_view text, const std::array<float, 4>& color, float length) = 0;
    // Queues one of the predefined announcements by name.
    virtual void AnnounceStock(std::string_view name) = 0;
    // Queues an announcement that borrows the sound of a predefined one.
    virtual void AnnounceWithSound(std::string_view text, const std::array<float, 4>& color,
                                   std::string_view stockSound, float length) = 0;

    // What a stage hands over when it starts.
    virtual bool IsCampaign() const = 0;
    // Survival stages cleared in this run (counted from 0).
    virtual int SurvivalStageNumber() const = 0;
    virtual void SetComboMode(ComboMode mode) = 0;
    virtual void SetAutoAnnouncements(bool on) = 0;
    virtual void SetBallTTL(float seconds) = 0;
    virtual void SetHitBallReward(bool on) = 0;
    // Sets one ball type's stock (campaign stages set all three at their start).
    virtual void SetBalls(int ballTypeId, int count) = 0;
};
