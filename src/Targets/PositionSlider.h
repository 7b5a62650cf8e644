#pragma once
// A room part that moves through named poses: cycling on its own (moving target platforms) or, in
// manual mode, on request (gates, doors). The poses are the object's children but the last, whose
// local poses they are; the last child is the part that moves. A slider may instead list its poses
// in `States` (gates built in code): it then moves its own object and works in manual mode.
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class PositionSlider : public Component {
public:
    struct State {
        std::string Name;
        Vec3 Position{0, 0, 0};
        Quat Rotation{1, 0, 0, 0};
        static void Fields(FieldList<State>& f) {
            f.Add("Name", &State::Name).Add("Position", &State::Position).Add("Rotation", &State::Rotation);
        }
    };
    struct Target {
        int ID = 0;
        std::string Name;
        Vec3 Position{0, 0, 0};
        Quat Rotation{1, 0, 0, 0};
        Vec3 Scale{1, 1, 1};
    };

    // --- configuration ---
    bool manualMode = false;
    float period = 5;
    float phaseOffset = 0; // radians
    Handle<GameObject> startingTarget;
    bool animatePosition = true, animateRotation = true, animateScale = false;
    // Listed poses instead of children.
    std::vector<State> States;
    std::string DefaultState;
    float DefaultTime = 1; // listed poses: a move asked for with a time of 0 or less takes this long

    static void Fields(FieldList<PositionSlider>& f);

    void CheckInit();
    bool HasState(std::string_view state);
    void SetTo(std::string_view targetName, bool resetManual);
    void SetToDefault(bool resetManual);
    void SetToDefault() { SetToDefault(true); }
    // Moves to the pose over `time` seconds of game time; false (and the not-found error) for an
    // unknown pose.
    bool TransitionTo(std::string_view targetName, float time);
    void TransitionToDefault(float time);

    const std::string& CurrentState() const { return currentState; }
    bool Moving() const { return manualAnimating; }
    bool ManualMode() const { return manualMode; }
    bool InitDone() const { return initDone; }
    float Phase() const { return phase; }
    int CurrentID() const { return currentID; }
    const std::vector<Target>& Targets() const { return targets; }

    void Awake() override;
    void Update() override;

private:
    const Target* Find(std::string_view name) const;
    void Apply(const Vec3& p0, const Quat& r0, const Vec3& s0, const Target& to, float a);
    Transform& Animated();

    std::vector<Target> targets;
    std::map<std::string, int, std::less<>> targetMap;
    Handle<GameObject> animatedObject;
    int currentID = 0;
    float phase = 0;
    float currentPeriod = 5;
    int manualTarget = 0;
    bool manualAnimating = false;
    Vec3 startPosition{0, 0, 0};
    Quat startRotation{1, 0, 0, 0};
    Vec3 startScale{1, 1, 1};
    int defaultTarget = -1;
    bool enabledOnAwake = true;
    bool initDone = false;
    std::string currentState;
};
