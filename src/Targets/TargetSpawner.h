#pragma once
// A spot in a room where one target at a time shows up, remembering who asked for it and telling
// that listener when the target is shown, hit or hidden. This is the bookkeeping half: the target
// object built from its template, the pop-up, wobble and shrink animations and the ball hit itself
// come with the targets issue, whose BallTarget calls TargetWasHit.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ITarget.h"
#include "Logic/ITargetSpawner.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <optional>

class SpawnerGroup;
class SpawnerRoom;

class TargetSpawner : public Component, public ITargetSpawner {
public:
    static constexpr float SpawnTime = 0.5f;
    static constexpr float DespawnTime = 4.0f;

    // What the shown target carries.
    struct ShownTarget : ITarget {
        int DukatWorth = 0;
        float TimeBonus = 0;
        bool ShowOff = false;
        bool Bonus = false;
        std::optional<EffectId> Effect;
        bool IsBonus() const override { return Bonus; }
    };

    // --- configuration ---
    int SpawnerID = -1; // -1: the group assigns one
    // --- set by indexing ---
    SpawnerGroup* ParentGroup = nullptr;
    SpawnerRoom* ParentRoom = nullptr;

    static void Fields(FieldList<TargetSpawner>& f) { f.Add("SpawnerID", &TargetSpawner::SpawnerID); }

    void SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff, bool bonus,
                     float timeBonus, std::optional<EffectId> effect) override;
    bool HideTarget(float animationStart) override;
    // Removes the shown target at once, telling nobody.
    void InstantDiscard();
    // The shown target was hit: the listener hears it and the target is gone.
    void TargetWasHit();

    bool HasTarget() const { return shown; }
    const ShownTarget* CurrentTarget() const { return shown ? &target : nullptr; }
    bool IsHiding() const { return hiding; }

    // The timed hide and the hide animation count down here rather than in routines: spawning
    // happens all the time in survival and must not allocate.
    void Update() override;
    void OnDestroy() override;

private:
    void Remove(bool tellHidden);

    ShownTarget target;
    bool shown = false;
    ITargetListener* targetListener = nullptr;
    bool hiding = false;
    float timeoutLeft = 0; // > 0: a timed hide is pending
    float hideLeft = 0;    // game seconds until a hiding target is gone
};
