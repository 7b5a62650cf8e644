#pragma once
// The character's animation controller, kept small: trigger parameters by hashed name, a record of
// the triggers fired, and simple procedural poses that a trigger plays on a part of the figure
// (the player leaning into a kick). Poses run in scaled time, so they follow slow motion and are
// the same headless and on screen.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <string>
#include <string_view>
#include <vector>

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
    void Update() override;
    void OnDisable() override;
    static void Fields(FieldList<Animator>& f);

private:
    void Apply(float weight);
    void EndPose();

    static constexpr size_t FiredKept = 256;
    std::vector<int> pending;
    std::vector<FiredTrigger> fired;
    int active = -1; // index into Poses
    float elapsed = 0;
    Handle<GameObject> target;
    Vec3 restPosition{0, 0, 0};
    Quat restRotation{1, 0, 0, 0};
};
