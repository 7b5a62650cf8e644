#include "Platform/Animator.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene.h"

#include <algorithm>
#include <map>

KR_COMPONENT(Animator);

namespace {
// Built on first use, so names can be hashed before main starts without depending on
// initialization order.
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

void Animator::ClipEvent::Fields(FieldList<ClipEvent>& f) {
    f.Add("Time", &ClipEvent::Time).Add("Name", &ClipEvent::Name);
}

void Animator::ClipState::Fields(FieldList<ClipState>& f) {
    f.Add("Trigger", &ClipState::Trigger)
        .Add("Clip", &ClipState::Clip)
        .Add("Fade", &ClipState::Fade)
        .Add("Events", &ClipState::Events);
}

namespace {
const MeshRenderer* SkinnedUnder(GameObject* o) {
    if (!o) return nullptr;
    std::vector<MeshRenderer*> found;
    o->GetComponentsInChildren<MeshRenderer>(found, true);
    for (MeshRenderer* r : found)
        if (r->GetModel() && r->GetModel()->Skinned()) return r;
    return nullptr;
}

// Once the file's objects exist, every clip and joint the animator names must be in its model, so a
// misspelt name is an error naming the file and field instead of a figure that never moves.
void QueueModelCheck(Animator* a, LoadContext& c) {
    LoadContext where;
    where.File = c.File;
    where.ObjectPath = c.ObjectPath;
    // A second round: the Model reference is resolved by a fixup of its own.
    c.Fixups.push_back([a, where, &c]() mutable {
        c.Fixups.push_back([a, where]() mutable {
            const MeshRenderer* r = SkinnedUnder(a->Model.Get() ? a->Model.Get() : a->gameObject());
            const bool named =
                !a->IdleClip.empty() || !a->AimClip.empty() || !a->AimJoint.empty() || !a->Clips.empty();
            if (!named) return;
            if (!r) {
                where.Field = a->Model.Get() ? "Model" : "Clips";
                where.Fail("no skinned model on or under the animator's object");
            }
            const Model& m = *r->GetModel();
            auto need = [&](const std::string& clip, std::string field) {
                if (clip.empty() || m.FindClip(clip)) return;
                where.Field = std::move(field);
                where.Fail("model '" + m.Name + "' has no clip '" + clip + "'");
            };
            need(a->IdleClip, "IdleClip");
            need(a->AimClip, "AimClip");
            for (size_t i = 0; i < a->Clips.size(); ++i)
                need(a->Clips[i].Clip, "Clips[" + std::to_string(i) + "].Clip");
            if (!a->AimJoint.empty() && m.FindJoint(a->AimJoint) < 0) {
                where.Field = "AimJoint";
                where.Fail("model '" + m.Name + "' has no joint '" + a->AimJoint + "'");
            }
        });
    });
}
} // namespace

void Animator::Fields(FieldList<Animator>& f) {
    f.Add("Poses", &Animator::Poses)
        .Add("Model", &Animator::Model)
        .Add("IdleClip", &Animator::IdleClip)
        .Add("AimClip", &Animator::AimClip)
        .Add("AimPivot", &Animator::AimPivot)
        .Add("AimJoint", &Animator::AimJoint)
        .Add("AimTurn", &Animator::AimTurn)
        .Add("Clips", &Animator::Clips);
    // Any field that names a clip or joint checks the names once the file has loaded.
    for (FieldInfo& fi : f.Infos()) {
        if (fi.Name != "IdleClip" && fi.Name != "AimClip" && fi.Name != "AimJoint" && fi.Name != "Clips")
            continue;
        fi.Read = [read = fi.Read](void* o, const Json& j, LoadContext& c) {
            read(o, j, c);
            auto* a = static_cast<Animator*>(static_cast<Component*>(o));
            if (!a->modelCheckQueued) {
                a->modelCheckQueued = true;
                QueueModelCheck(a, c);
            }
        };
    }
}

int Animator::StringToHash(std::string_view name) {
    // FNV-1a: tiny, stable across runs and platforms.
    uint32_t h = 2166136261u;
    // The bytes are taken as unsigned; a signed char above 127 would be sign-extended and give
    // another id.
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    int id = static_cast<int>(h);
    // If two names share a hash, the first one seen keeps the entry.
    Names().try_emplace(id, name);
    return id;
}

std::string Animator::NameOf(int id) {
    auto it = Names().find(id);
    return it == Names().end() ? std::to_string(id) : it->second;
}

void Animator::Awake() {
    // The lists at their working size from the start, so firing a trigger in play allocates nothing.
    pending.reserve(8);
    passing.reserve(8);
    fired.reserve(FiredKept);
    firedEvents.reserve(EventsKept);
}

void Animator::Start() {
    FindModel();
}

void Animator::FindModel() {
    skinned.Reset(const_cast<MeshRenderer*>(SkinnedUnder(Model.Get() ? Model.Get() : gameObject())));
    model = skinned ? skinned->GetModel().get() : nullptr;
    if (!model) return;
    idle = IdleClip.empty() ? nullptr : model->FindClip(IdleClip);
    aim = AimClip.empty() ? nullptr : model->FindClip(AimClip);
    aimJoint = AimJoint.empty() ? -1 : model->FindJoint(AimJoint);
    model->RestPose(pose);
    layer = pose;
}

int Animator::FiredEventCount(std::string_view name) const {
    return static_cast<int>(
        std::count_if(firedEvents.begin(), firedEvents.end(), [&](auto& e) { return e.Name == name; }));
}

std::string_view Animator::PlayingClip() const {
    return playing >= 0 ? std::string_view(Clips[static_cast<size_t>(playing)].Clip) : std::string_view();
}

namespace {
void Blend(std::vector<JointPose>& to, const std::vector<JointPose>& from, float w) {
    if (w <= 0) return;
    for (size_t i = 0; i < to.size() && i < from.size(); ++i) {
        to[i].Position = glm::mix(to[i].Position, from[i].Position, w);
        to[i].Scale = glm::mix(to[i].Scale, from[i].Scale, w);
        to[i].Rotation = glm::normalize(glm::slerp(to[i].Rotation, from[i].Rotation, w));
    }
}
} // namespace

void Animator::UpdateClips(float dt) {
    if (!model) return;
    Engine* e = Engine::CurrentOrNull();
    const double now = e ? e->GetTime().Time : playSeen + dt;
    // 1. the one-shot clip moves on to the time since its trigger, noting the events it passes
    passing.clear();
    if (playing >= 0) {
        const ClipState& st = Clips[static_cast<size_t>(playing)];
        const ModelClip* clip = model->FindClip(st.Clip);
        const double before = playSeen;
        // The same sums a routine waiting ev.Time from the trigger makes, so both wake together.
        for (size_t i = 0; i < st.Events.size(); ++i) {
            const double at = playStart + static_cast<double>(st.Events[i].Time);
            if ((at > before || (playFirstStep && at >= before)) && at <= now)
                passing.emplace_back(static_cast<size_t>(playing), i);
        }
        playFirstStep = false;
        playSeen = now;
        playTime = static_cast<float>(now - playStart);
        for (auto [c, i] : passing) {
            if (firedEvents.size() >= EventsKept) firedEvents.erase(firedEvents.begin());
            firedEvents.push_back({Clips[c].Events[i].Name, now});
        }
        if (!clip || playTime >= clip->Length) playing = -1;
    }
    // Nothing draws the figure: its clocks run on (the same frames on screen and off), its pose waits.
    if (!Cosmetics::Drawn()) {
        if (idle && idle->Length > 0) idleTime = std::fmod(idleTime + dt, idle->Length);
        const bool aiming = e && e->GetInput().PointerHeld() && playing < 0;
        aimWeight = Mathf::Clamp01(aimWeight + (aiming ? dt : -dt) / 0.15f);
        shadowStill = false;
        return;
    }
    // 2. idle underneath, looped
    model->RestPose(pose);
    if (idle && idle->Length > 0) {
        idleTime = std::fmod(idleTime + dt, idle->Length);
        model->Sample(*idle, idleTime, pose);
    }
    // 3. the aim pose while the player drags and nothing else plays, the spine turned with the aim
    bool aiming = false;
    if (e) aiming = e->GetInput().PointerHeld() && playing < 0;
    aimWeight = Mathf::Clamp01(aimWeight + (aiming ? dt : -dt) / 0.15f);
    if (aim && aimWeight > 0) {
        layer = pose;
        model->Sample(*aim, 0, layer);
        Blend(pose, layer, aimWeight);
    }
    if (!aimPivotLooked && !AimPivot.empty()) {
        // Looked up once, among the descendants of the animator's outermost parent (the stand).
        aimPivotLooked = true;
        Transform* root = transform();
        while (root->Parent())
            root = root->Parent();
        Transform* t = root->Find(AimPivot);
        aimPivot.Reset(t ? t->Owner() : nullptr);
        if (aimPivot) aimRest = aimPivot->transform().Rotation();
    }
    if (aimJoint >= 0 && aimPivot) {
        // The turn of the pivot about the vertical since it was first seen, as a yaw.
        Vec3 f = Rotations::Inverse(aimRest) * (aimPivot->transform().Rotation() * Vectors::Forward);
        float yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg * AimTurn;
        JointPose& j = pose[static_cast<size_t>(aimJoint)];
        j.Rotation = Rotations::AngleAxis(yaw, Vectors::Up) * j.Rotation;
    }
    // 4. the one-shot clip on top, faded in and out
    if (playing >= 0) {
        const ClipState& st = Clips[static_cast<size_t>(playing)];
        if (const ModelClip* clip = model->FindClip(st.Clip)) {
            layer = pose;
            model->Sample(*clip, playTime, layer);
            float w = 1;
            if (st.Fade > 0) w = Mathf::Clamp01(std::min(playTime, clip->Length - playTime) / st.Fade);
            Blend(pose, layer, w);
        }
    }
    model->SkinMatrices(pose, skinned->MutableSkin());
    // 5. the shadow's pose: the drawn one while the figure moves, a still one while it only idles
    std::vector<Mat4>& shadow = skinned->MutableShadowSkin();
    if (playing >= 0 || aimWeight > 0) {
        shadow = skinned->Skin();
        shadowStill = false;
    } else if (!shadowStill) {
        model->RestPose(layer);
        if (idle) model->Sample(*idle, 0, layer);
        model->SkinMatrices(layer, shadow);
        shadowStill = true;
    }
}

void Animator::SetTrigger(int id) {
    Engine* e = Engine::CurrentOrNull();
    const double now = e ? e->GetTime().Time : 0.0;
    if (!IsTriggerSet(id)) pending.push_back({id, now}); // set again: it still counts from the first
    if (fired.size() >= FiredKept) fired.erase(fired.begin());
    fired.push_back({id, now});
}

void Animator::ResetTrigger(int id) {
    std::erase_if(pending, [id](const PendingTrigger& p) { return p.Id == id; });
}

bool Animator::IsTriggerSet(int id) const {
    return std::any_of(pending.begin(), pending.end(), [id](const PendingTrigger& p) { return p.Id == id; });
}

bool Animator::Announces(std::string_view trigger, std::string_view event) const {
    if (!model) return false;
    for (const ClipState& st : Clips)
        if (st.Trigger == trigger && model->FindClip(st.Clip))
            for (const ClipEvent& ev : st.Events)
                if (ev.Name == event) return true;
    return false;
}

bool Animator::Awaits(std::string_view event) const {
    if (!model || !IsActiveAndEnabled()) return false;
    if (playing >= 0) {
        const ClipState& st = Clips[static_cast<size_t>(playing)];
        for (const ClipEvent& ev : st.Events) {
            const double at = playStart + static_cast<double>(ev.Time);
            if (ev.Name == event && (at > playSeen || (playFirstStep && at >= playSeen))) return true;
        }
    }
    // A trigger not yet taken up starts its clip from the beginning.
    for (const PendingTrigger& p : pending)
        for (const ClipState& st : Clips)
            if (StringToHash(st.Trigger) == p.Id && model->FindClip(st.Clip))
                for (const ClipEvent& ev : st.Events)
                    if (ev.Name == event) return true;
    return false;
}

int Animator::FiredCount(std::string_view name) const {
    int id = StringToHash(name);
    return static_cast<int>(std::count_if(fired.begin(), fired.end(), [&](auto& f) { return f.Id == id; }));
}

void Animator::Update() {
    // 1. a set trigger with a pose or a clip starts it (cutting the running one short); others are
    // used up
    for (const PendingTrigger& trigger : pending) {
        const int id = trigger.Id;
        for (size_t i = 0; i < Clips.size(); ++i) {
            if (StringToHash(Clips[i].Trigger) != id) continue;
            playing = static_cast<int>(i);
            playTime = 0;
            playStart = playSeen = trigger.Time;
            playFirstStep = true; // events at time 0 pass in this frame's step
        }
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
    const float dt = Engine::Current().GetTime().DeltaTime;
    // 2. the skinned model's clips
    if (!skinned) model = nullptr;
    UpdateClips(dt);
    TellEvents();
    // 3. the running pose moves on
    if (active < 0) return;
    const Pose& p = Poses[static_cast<size_t>(active)];
    elapsed += dt;
    if (!target || elapsed >= p.Length || p.Length <= 0) {
        EndPose();
        return;
    }
    Apply(std::sin(Mathf::PI * elapsed / p.Length));
}

void Animator::TellEvents() {
    // Told once the pose is set. A receiver may set triggers (taken up next frame); by index, as
    // one may also add components.
    for (auto [c, i] : passing) {
        const std::string& name = Clips[c].Events[i].Name;
        const auto& components = gameObject()->Components();
        for (size_t k = 0; k < components.size(); ++k)
            if (auto* r = dynamic_cast<AnimationEventReceiver*>(components[k].get());
                r && components[k]->IsActiveAndEnabled())
                r->OnAnimationEvent(name);
    }
    passing.clear();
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
