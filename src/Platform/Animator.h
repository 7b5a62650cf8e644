#pragma once
// The character's animation controller, kept small: trigger parameters by hashed name, a record of
// the triggers fired, simple procedural poses that a trigger plays on a part of the figure, and the
// clips of a skinned model: an idle clip looping underneath, an aim clip blended in while the player
// drags (its spine turned with the aim), and one-shot clips a trigger plays, with named events at
// their key moments (the kick's contact), told to the components of the animator's object that take
// them (AnimationEventReceiver). Everything runs in scaled time, so it follows slow motion and is
// the same headless and on screen. A clip's time counts from the moment its trigger was set, so an
// event at t seconds passes in the first frame at least t seconds after the trigger: the same frame
// a timed routine started with the trigger and waiting t seconds wakes in.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/Render/Model.h"

#include <string>
#include <string_view>
#include <vector>

// A component on the animator's object that is told of every clip event as it passes.
class AnimationEventReceiver {
public:
    virtual void OnAnimationEvent(std::string_view name) = 0;

protected:
    ~AnimationEventReceiver() = default;
};

class Animator : public Component {
public:
    // What one trigger does: turn (and shift) Target from its rest pose to the peak and back, over
    // Length seconds, along half a sine wave.
    struct Pose {
        std::string Trigger;
        Handle<GameObject> Target; // unset: the animator's own object
        Vec3 Rotation{0, 0, 0};    // Euler degrees at the peak, on top of the rest rotation
        Vec3 Offset{0, 0, 0};      // local offset at the peak
        float Length = 0.4f;
        static void Fields(FieldList<Pose>& f);
    };
    std::vector<Pose> Poses;

    // A moment of a clip that is announced as it passes (the foot meeting the ball).
    struct ClipEvent {
        float Time = 0; // seconds into the clip
        std::string Name;
        static void Fields(FieldList<ClipEvent>& f);
    };
    // What a trigger plays on the skinned model: a clip by name, faded in and out.
    struct ClipState {
        std::string Trigger;
        std::string Clip;
        float Fade = 0.08f; // seconds of blending in at the start and out at the end
        std::vector<ClipEvent> Events;
        static void Fields(FieldList<ClipState>& f);
    };
    Handle<GameObject> Model; // the skinned model's object; unset: the first one on or under this one
    std::string IdleClip;     // looped underneath everything; "" for the rest pose
    std::string AimClip;      // blended in while the pointer is held; "" for none
    std::string AimPivot;     // path of the object that turns with the aim, from the outermost parent
    std::string AimJoint;     // the joint that turns with the aim ("Spine")
    float AimTurn = 0.5f;     // how much of the aim's turn the joint follows
    std::vector<ClipState> Clips;

    struct FiredEvent {
        std::string Name;
        double Time; // scaled seconds
    };
    // Clip events as they passed, oldest first (the most recent 64).
    const std::vector<FiredEvent>& FiredEvents() const { return firedEvents; }
    int FiredEventCount(std::string_view name) const;
    // The one-shot clip playing, or "" (idle and aim only).
    std::string_view PlayingClip() const;
    // Whether setting `trigger` plays a clip of the model that announces `event` (a kicker whose
    // foot says when the ball leaves); false without the model or the clip.
    bool Announces(std::string_view trigger, std::string_view event) const;
    // Whether `event` is still to come: its clip's trigger is set, or its clip plays and has not
    // passed it yet. False once it passed, or when the clip was cut short or the animator stopped.
    bool Awaits(std::string_view event) const;

    // A stable id for a parameter name (the same in every run).
    static int StringToHash(std::string_view name);
    // The name a hash was made from, if StringToHash has seen it; else the number.
    static std::string NameOf(int id);

    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool IsTriggerSet(int id) const; // set and not yet used by the next update

    struct FiredTrigger {
        int Id;
        double Time; // scaled seconds
    };
    // Every SetTrigger call, oldest first (the most recent 256).
    const std::vector<FiredTrigger>& Fired() const { return fired; }
    int FiredCount(std::string_view name) const;
    bool IsPlaying() const { return active >= 0; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Fields(FieldList<Animator>& f);

private:
    void Apply(float weight);
    void EndPose();
    void UpdateClips(float dt);
    void TellEvents();
    void FindModel();

    Handle<class MeshRenderer> skinned; // of Model: posed every frame
    const class Model* model = nullptr;
    const ModelClip* idle = nullptr;
    const ModelClip* aim = nullptr;
    int aimJoint = -1;
    Handle<GameObject> aimPivot;
    bool aimPivotLooked = false;
    Quat aimRest{1, 0, 0, 0};
    float idleTime = 0, aimWeight = 0;
    bool shadowStill = false; // the shadow pose is the still idle one
    int playing = -1;         // index into Clips
    float playTime = 0;       // seconds since the trigger
    double playStart = 0;     // scaled time the trigger was set
    double playSeen = 0;      // scaled time of the clip's last update
    bool playFirstStep = false;
    std::vector<JointPose> pose, layer;
    std::vector<FiredEvent> firedEvents;

    static constexpr size_t FiredKept = 256;
    static constexpr size_t EventsKept = 64;
    bool modelCheckQueued = false;
    struct PendingTrigger {
        int Id;
        double Time; // scaled seconds when it was set
    };
    std::vector<PendingTrigger> pending;
    // Events passed in this update, to tell: indices into Clips and its Events.
    std::vector<std::pair<size_t, size_t>> passing;
    std::vector<FiredTrigger> fired;
    int active = -1; // index into Poses
    float elapsed = 0;
    Handle<GameObject> target;
    Vec3 restPosition{0, 0, 0};
    Quat restRotation{1, 0, 0, 0};
};
