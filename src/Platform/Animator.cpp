#include "Platform/Animator.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"

#include <algorithm>
#include <map>

KR_COMPONENT(Animator);

namespace {
std::map<int, std::string>& Names() {
    static std::map<int, std::string> names;
    return names;
}
} // namespace

void Animator::Pose::Fields(FieldList<Pose>& f) {
    f.Add("Trigger", &Pose::Trigger)
        .Add("Target", &Pose::Target)
        .Add("Rotation", &Pose::Rotation)
        .Add("Offset", &Pose::Offset)
        .Add("Length", &Pose::Length);
}

void Animator::Fields(FieldList<Animator>& f) {
    f.Add("Poses", &Animator::Poses);
}

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: tiny, stable across runs and platforms.
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    int id = static_cast<int>(h);
    Names().try_emplace(id, name);
    return id;
}

std::string Animator::NameOf(int id) {
    auto it = Names().find(id);
    return it == Names().end() ? std::to_string(id) : it->second;
}

void Animator::Awake() {
    // Both lists at their working size from the start, so firing a trigger in play allocates nothing.
    pending.reserve(8);
    fired.reserve(FiredKept);
}

void Animator::SetTrigger(int id) {
    if (std::find(pending.begin(), pending.end(), id) == pending.end()) pending.push_back(id);
    Engine* e = Engine::CurrentOrNull();
    if (fired.size() >= FiredKept) fired.erase(fired.begin());
    fired.push_back({id, e ? e->GetTime().Time : 0.0});
}

void Animator::ResetTrigger(int id) {
    pending.erase(std::remove(pending.begin(), pending.end(), id), pending.end());
}

bool Animator::IsTriggerSet(int id) const {
    return std::find(pending.begin(), pending.end(), id) != pending.end();
}

int Animator::FiredCount(std::string_view name) const {
    int id = StringToHash(name);
    return static_cast<int>(std::count_if(fired.begin(), fired.end(), [&](auto& f) { return f.Id == id; }));
}

void Animator::Update() {
    // 1. a set trigger with a pose starts it (cutting the running one short); others are used up
    for (int id : pending) {
        for (size_t i = 0; i < Poses.size(); ++i) {
            if (StringToHash(Poses[i].Trigger) != id) continue;
            EndPose();
            active = static_cast<int>(i);
            elapsed = 0;
            GameObject* o = Poses[i].Target.Get();
            target.Reset(o ? o : gameObject());
            restPosition = target->transform().LocalPosition();
            restRotation = target->transform().LocalRotation();
        }
    }
    pending.clear();
    // 2. the running pose moves on
    if (active < 0) return;
    const Pose& p = Poses[static_cast<size_t>(active)];
    elapsed += Engine::Current().GetTime().DeltaTime;
    if (!target || elapsed >= p.Length || p.Length <= 0) {
        EndPose();
        return;
    }
    Apply(std::sin(Mathf::PI * elapsed / p.Length));
}

void Animator::Apply(float w) {
    const Pose& p = Poses[static_cast<size_t>(active)];
    target->transform().SetLocalPose(restPosition + p.Offset * w,
                                     restRotation * Rotations::Euler(p.Rotation * w));
}

void Animator::EndPose() {
    if (active >= 0 && target) target->transform().SetLocalPose(restPosition, restRotation);
    active = -1;
    target.Reset();
}

void Animator::OnDisable() {
    EndPose();
}
