#pragma once
// A spot in a room where one target at a time shows up. It copies the target from its template
// under the attachment point, pops it up, on request wobbles and shrinks it away, and tells the
// listener that asked for it when the target is shown, hit or hidden.
//
// The pop-up, the hide and the timed hide are phase counters stepped in Update rather than timed
// routines: spawning happens all the time in survival and must not allocate. They follow the
// routines' rules: a show or a hide stops the others, a timed hide starts its hide alongside.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ITarget.h"
#include "Logic/ITargetSpawner.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/AnimationCurve.h"

#include <optional>
#include <vector>

class BallTarget;
class SpawnerGroup;
class SpawnerRoom;

class TargetSpawner : public Component, public ITargetSpawner {
public:
    static constexpr float SpawnTime = 0.5f;
    static constexpr float DespawnTime = 4.0f;

    // What the shown target carries; the listener hears about this record when the spawner has no
    // target template (a spawner used for bookkeeping only), else about the BallTarget.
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
    // The pop-up's last pose is the one for the last phase below 1, so the curves reach 1 early.
    AnimationCurve widthScale = AnimationCurve::EaseInOut(0, 0.1f, 0.8f, 1);
    AnimationCurve heightScale = AnimationCurve::EaseInOut(0, 0.1f, 0.8f, 1);
    AnimationCurve angleMotion = AnimationCurve::EaseInOut(0, 0, 0.8f, 1);
    AnimationCurve shakeHideAngle = AnimationCurve::Constant(0, 3, 1);
    Handle<GameObject> editorPreview;
    Handle<GameObject> attachmentPoint; // made as a child at creation when not set
    std::vector<Handle<GameObject>> targetTemplates;
    // --- set by indexing ---
    SpawnerGroup* ParentGroup = nullptr;
    SpawnerRoom* ParentRoom = nullptr;

    static void Fields(FieldList<TargetSpawner>& f);

    void SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff, bool bonus,
                     float timeBonus, std::optional<EffectId> effect) override;
    bool HideTarget(float animationStart) override;
    void HideAfter(float time);
    // Removes the shown target at once, telling nobody.
    void InstantDiscard();
    // The shown target was hit: the listener hears it and the spawner forgets the target.
    void DetachNotify();
    void TargetWasHit() { DetachNotify(); }

    bool HasTarget() const { return shown; }
    const ShownTarget* CurrentTarget() const { return shown ? &target : nullptr; }
    BallTarget* CurrentBallTarget() const;
    GameObject* DummyObject() const { return dummyObject.Get(); }
    bool IsHiding() const { return hiding; }
    bool IsPoppingUp() const { return poppingUp; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ITarget& Reported();
    Transform& Pivot();
    void ApplyPopPose(float p);
    void ApplyHidePose(float q);
    void StartHide(float q);
    void FinishHide();
    void Forget();

    ShownTarget target;
    bool shown = false;
    Handle<GameObject> dummyObject;
    Handle<BallTarget> currentTarget;
    ITargetListener* targetListener = nullptr;
    bool poppingUp = false;
    float popPhase = 0;
    bool hiding = false;
    float hidePhase = 0;
    ITargetListener* hideListener = nullptr; // the listener when the hide began
    float timeoutLeft = 0;                   // > 0: a timed hide is pending
};
