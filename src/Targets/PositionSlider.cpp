#include "Targets/PositionSlider.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

KR_COMPONENT(PositionSlider);

const PositionSlider::State* PositionSlider::Find(std::string_view name) const {
    for (const State& s : States)
        if (s.Name == name) return &s;
    return nullptr;
}

bool PositionSlider::TransitionTo(std::string_view name, float time) {
    const State* state = Find(name);
    if (!state) return false;
    if (time <= 0) time = DefaultTime;
    StopRoutine(move);
    currentState = state->Name;
    move = StartRoutine(Move(*state, time));
    return true;
}

Routine PositionSlider::Move(State target, float time) {
    moving = true;
    const Vec3 startPos = transform()->LocalPosition();
    const Quat startRot = transform()->LocalRotation();
    for (float phase = 0; phase < 1;) {
        co_await NextFrame{};
        phase += Time::DeltaTime() / time;
        const float t = Mathf::Clamp01(phase);
        const float s = t * t * (3 - 2 * t);
        transform()->SetLocalPose(Vectors::Lerp(startPos, target.Position, s),
                                  glm::normalize(glm::lerp(startRot, target.Rotation, s)));
    }
    transform()->SetLocalPose(target.Position, target.Rotation);
    moving = false;
}

void PositionSlider::SetToDefault() {
    StopRoutine(move);
    moving = false;
    if (const State* s = Find(DefaultState)) {
        transform()->SetLocalPose(s->Position, s->Rotation);
        currentState = s->Name;
    }
}
