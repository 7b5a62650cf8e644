/*
 * Turns a list of named poses into eased motion of one object. CheckInit builds the list once, and
 * the calls that look up or request a pose run it first, so they also work before Awake. In
 * automatic mode Update walks the list as a ring; in manual mode it moves only after TransitionTo
 * has recorded a start pose and a goal. Both modes share phase, which runs from 0 to pi over one
 * leg, and currentPeriod, the length of a leg in seconds.
 */
#include "Targets/PositionSlider.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Time.h"

#include <cmath>
#include <numbers>

KR_COMPONENT(PositionSlider);

void PositionSlider::Fields(FieldList<PositionSlider>& f) {
    f.Add("manualMode", &PositionSlider::manualMode)
        .Add("period", &PositionSlider::period)
        .Add("phaseOffset", &PositionSlider::phaseOffset)
        .Add("startingTarget", &PositionSlider::startingTarget)
        .Add("animatePosition", &PositionSlider::animatePosition)
        .Add("animateRotation", &PositionSlider::animateRotation)
        .Add("animateScale", &PositionSlider::animateScale)
        .Add("States", &PositionSlider::States)
        .Add("DefaultState", &PositionSlider::DefaultState)
        .Add("DefaultTime", &PositionSlider::DefaultTime);
}

void PositionSlider::Awake() {
    CheckInit();
}

void PositionSlider::CheckInit() {
    if (initDone) return;
    // Kept so that SetToDefault(false) can restore it; it must be read before the error branch
    // below switches the component off.
    enabledOnAwake = Enabled();
    targets.clear();
    targetMap.clear();
    if (!States.empty()) {
        // Listed poses carry no scale, so the current one fills the field and scale animation is
        // turned off.
        for (const State& s : States)
            targets.push_back({static_cast<int>(targets.size()), s.Name, s.Position, s.Rotation,
                               transform()->LocalScale()});
        animatedObject = gameObject();
        manualMode = true;
        animateScale = false;
    } else {
        const Transform& t = *transform();
        // Failing leaves initDone false: Update does nothing, and each later request tries the
        // setup again.
        if (t.ChildCount() < 3) {
            Log::Error("PositionSlider must have at least 3 children! (2 targets + animated object)");
            SetEnabled(false);
            return;
        }
        for (int i = 0; i < t.ChildCount() - 1; ++i) {
            const Transform* c = t.GetChild(i);
            targets.push_back(
                {i, c->Owner()->Name(), c->LocalPosition(), c->LocalRotation(), c->LocalScale()});
        }
        animatedObject = t.GetChild(t.ChildCount() - 1)->Owner();
    }
    for (const Target& target : targets)
        targetMap.emplace(target.Name, target.ID); // a repeated name keeps its first pose
    phase = phaseOffset;
    currentID = 0;
    const std::string defaultName = !States.empty()  ? DefaultState
                                    : startingTarget ? startingTarget->Name()
                                                     : "";
    // If the name matches no pose, defaultTarget stays -1 and requests for the default only log an
    // error. With child poses the cycle also begins at the default.
    if (const Target* d = Find(defaultName)) {
        defaultTarget = d->ID;
        if (States.empty()) currentID = d->ID;
    }
    currentPeriod = period;
    initDone = true;
}

// The pointer goes into targets, which is not rebuilt once initialisation has succeeded.
const PositionSlider::Target* PositionSlider::Find(std::string_view name) const {
    auto it = targetMap.find(name);
    return it == targetMap.end() ? nullptr : &targets[static_cast<size_t>(it->second)];
}

Transform& PositionSlider::Animated() {
    GameObject* o = animatedObject.Get();
    return o ? o->transform() : *transform();
}

bool PositionSlider::HasState(std::string_view state) {
    CheckInit();
    return Find(state) != nullptr;
}

// Blends from the given pose (a = 0) to the target (a = 1), writing only the channels that are
// switched on.
void PositionSlider::Apply(const Vec3& p0, const Quat& r0, const Vec3& s0, const Target& to, float a) {
    Transform& t = Animated();
    if (animatePosition) t.SetLocalPosition(Vectors::Lerp(p0, to.Position, a));
    if (animateRotation) {
        Quat r1 = to.Rotation;
        // A quaternion and its negative are the same rotation, but blending towards the one with a
        // negative dot product would take the long arc. The blend shortens the quaternion, hence
        // the normalize.
        if (glm::dot(r0, r1) < 0) r1 = -r1; // the short way round
        t.SetLocalRotation(glm::normalize(glm::lerp(r0, r1, a)));
    }
    if (animateScale) t.SetLocalScale(Vectors::Lerp(s0, to.Scale, a));
}

void PositionSlider::Update() {
    if (!initDone || targets.empty()) return;
    const float dt = Time::DeltaTime();
    constexpr float Pi = std::numbers::pi_v<float>;
    // A period of zero or less becomes one millisecond, which keeps the divisions below finite.
    const float legTime = currentPeriod > 0 ? currentPeriod : 1e-3f;
    if (!manualMode) {
        phase += dt * Pi / legTime;
        // A long frame can cross several legs: with a period of 5 and phase 0, a 12 second step
        // gives 2.4 pi, so two poses pass and 0.4 pi remains.
        while (phase >= Pi) {
            phase -= Pi;
            currentID = (currentID + 1) % static_cast<int>(targets.size());
        }
        const Target& from = targets[static_cast<size_t>(currentID)];
        const Target& to = targets[static_cast<size_t>((currentID + 1) % static_cast<int>(targets.size()))];
        // The cosine eases both ends: a third of the time (pi / 3) covers a quarter of the way,
        // and half the time covers half.
        Apply(from.Position, from.Rotation, from.Scale, to, 0.5f - 0.5f * std::cos(phase));
        return;
    }
    if (!manualAnimating) return;
    phase += dt * Pi / legTime;
    // Clamping makes the final Apply land exactly on the goal before the motion stops.
    if (phase >= Pi) {
        phase = Pi;
        manualAnimating = false;
    }
    Apply(startPosition, startRotation, startScale, targets[static_cast<size_t>(manualTarget)],
          0.5f - 0.5f * std::cos(phase));
}

void PositionSlider::SetTo(std::string_view targetName, bool resetManual) {
    CheckInit();
    const Target* t = Find(targetName);
    if (!t) {
        Log::Error("Target '" + std::string(targetName) + "' not found in this slider!");
        return;
    }
    // Without the reset, a running transition stays armed and a later Update can move the object
    // on from this pose.
    if (resetManual) manualAnimating = false;
    const Transform& now = Animated();
    Apply(now.LocalPosition(), now.LocalRotation(), now.LocalScale(), *t, 1);
    currentState = t->Name;
}

void PositionSlider::SetToDefault(bool resetManual) {
    CheckInit();
    if (defaultTarget < 0) {
        Log::Error("This PositionSlider doesn't have a default state set!");
        return;
    }
    SetTo(targets[static_cast<size_t>(defaultTarget)].Name, resetManual);
    // Rewinds the automatic cycle to the first pose and the configured phase, and restores the
    // enabled flag saved at initialisation.
    if (!resetManual) {
        currentID = 0;
        phase = phaseOffset;
        SetEnabled(enabledOnAwake);
    }
}

bool PositionSlider::TransitionTo(std::string_view targetName, float time) {
    CheckInit();
    const Target* t = Find(targetName);
    if (!t) {
        Log::Error("Target '" + std::string(targetName) + "' not found in this slider!");
        return false;
    }
    // Starting from the current pose lets a request made in mid-move change direction without a
    // jump.
    const Transform& now = Animated();
    startPosition = now.LocalPosition();
    startRotation = now.LocalRotation();
    startScale = now.LocalScale();
    phase = 0;
    // A time of zero or less falls back to DefaultTime for listed poses and to period for child
    // poses.
    currentPeriod = time > 0 ? time : !States.empty() ? DefaultTime : period;
    manualTarget = t->ID;
    manualAnimating = true;
    currentState = t->Name;
    return true;
}

void PositionSlider::TransitionToDefault(float time) {
    CheckInit();
    if (defaultTarget < 0) {
        Log::Error("This PositionSlider doesn't have a default state set!");
        return;
    }
    TransitionTo(targets[static_cast<size_t>(defaultTarget)].Name, time);
}
