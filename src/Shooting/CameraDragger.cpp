/*
 * Moves a camera rig by dragging, flicking, gliding and animated scrolling, and passes taps on to
 * clickable objects. The movements work on point, which Update copies to the target in each frame,
 * so a position set on the target elsewhere is overwritten. A drag shifts point directly and
 * records its latest steps; lifting the finger turns them into inertia, which Update spends. While
 * animating is set the scroll owns point; a touch, a drag or a Glide call ends it.
 */
#include "Shooting/CameraDragger.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Time.h"
#include "Platform/UI/EventSystem.h"
#include "Shooting/ClickableBehaviour.h"

#include <algorithm>

KR_COMPONENT(CameraDragger);

void CameraDragger::Fields(FieldList<CameraDragger>& f) {
    f.Add("camera", &CameraDragger::camera)
        .Add("target", &CameraDragger::target)
        .Add("right", &CameraDragger::right)
        .Add("up", &CameraDragger::up)
        .Add("multiplier", &CameraDragger::multiplier)
        .Add("boxMin", &CameraDragger::boxMin)
        .Add("boxMax", &CameraDragger::boxMax)
        .Add("inertiaDamp", &CameraDragger::inertiaDamp)
        .Add("inertiaLimit", &CameraDragger::inertiaLimit)
        .Add("stopAtBox", &CameraDragger::stopAtBox);
}

// With stopAtBox off the spot comes back unchanged, and the box is enforced by the spring in
// Update instead.
Vec3 CameraDragger::Reachable(Vec3 spot) const {
    if (!stopAtBox) return spot;
    for (int i = 0; i < 3; ++i)
        spot[i] = Mathf::Clamp(spot[i], std::min(boxMin[i], boxMax[i]), std::max(boxMin[i], boxMax[i]));
    return spot;
}

// Finger motion in pixels of a 2220-pixel-high screen, the same on every screen.
float CameraDragger::Scale() {
    // On a screen 1110 pixels high this gives 2, so 10 pixels of motion count as 20.
    Engine* e = Engine::CurrentOrNull();
    const int h = e ? e->GetInput().ScreenHeight() : 0;
    return h > 0 ? ReferenceHeight / static_cast<float>(h) : 1.0f;
}

void CameraDragger::Awake() {
    if (GameObject* t = target.Get()) point = t->transform().Position();
}

void CameraDragger::OnEnable() {
    if (Engine::CurrentOrNull()) EventSystem::Get().AddFallbackHandler(*this);
}

void CameraDragger::OnDisable() {
    if (EventSystem* es = EventSystem::CurrentOrNull()) es->RemoveFallbackHandler(*this);
}

void CameraDragger::Update() {
    // 1./2. scroll animation or glide
    if (animating) {
        animationPhase += animationDelta * Time::DeltaTime();
        if (animationPhase >= 1) {
            animationPhase = 1;
            animating = false;
        }
        const float s = animationPhase * animationPhase * (3 - 2 * animationPhase);
        point = animationStart + (animationEnd - animationStart) * s;
    } else {
        const Vec3 free = point + inertia;
        point = Reachable(free);
        // A flick that meets the edge stops there instead of pressing on against it.
        for (int i = 0; i < 3; ++i)
            if (point[i] != free[i]) inertia[i] = 0;
        inertia *= inertiaDamp;
        // The limit is compared with the squared length: an inertiaLimit of 0.0001 would end the
        // glide at steps under 0.01.
        if (glm::dot(inertia, inertia) < inertiaLimit) inertia = {0, 0, 0};
    }
    // 3. the rig
    if (GameObject* t = target.Get()) t->transform().SetPosition(point);
    // 4. spring back, shown next frame
    for (int i = 0; i < 3; ++i) {
        // Takes back 30% of the overshoot per frame: 4 units beyond the edge become 2.8, then
        // 1.96. The clamp keeps point within 5 units of the box.
        if (point[i] < boxMin[i]) point[i] += 0.3f * (boxMin[i] - point[i]);
        if (point[i] > boxMax[i]) point[i] += 0.3f * (boxMax[i] - point[i]);
        point[i] = Mathf::Clamp(point[i], boxMin[i] - 5, boxMax[i] + 5);
    }
}

void CameraDragger::OnPointerDown(const PointerEvent&) {
    animating = false;
    dragDistance = 0;
    dragFrames = 0;
    // Cleared so that steps of an earlier drag do not leak into this one's flick.
    inertiaHistory.fill(Vec3{0, 0, 0});
    historyRobin = 0;
}

void CameraDragger::OnDrag(const PointerEvent& e) {
    animating = false;
    ++dragFrames;
    const float scale = Scale();
    dragDistance += glm::length(e.Delta) * scale;
    const Vec3 before = point;
    point =
        Reachable(point + right * (e.Delta.x * multiplier * scale) + up * (e.Delta.y * multiplier * scale));
    // Records what point really moved, so motion held back by the box adds nothing to the flick.
    inertiaHistory[static_cast<size_t>(historyRobin)] = point - before;
    historyRobin = (historyRobin + 1) % 4;
}

void CameraDragger::OnPointerUp(const PointerEvent& e) {
    if (dragFrames <= 2 && dragDistance <= 15) {
        Camera* cam = camera.Get();
        if (!cam) return;
        const Ray ray = cam->ScreenPointToRay(e.Position);
        RaycastHit hit;
        if (!Physics::Raycast(ray.Origin, ray.Direction, hit)) return;
        GameObject* o = hit.HitObject();
        if (auto* clickable = o ? o->GetComponent<ClickableBehaviour>() : nullptr) {
            Log::Info("Clicked on: " + o->Name());
            clickable->OnClick();
        }
        return;
    }
    // The sum is divided by four even after a shorter drag: three steps of 1 give 0.75, since the
    // empty slot counts as zero.
    inertia = (inertiaHistory[0] + inertiaHistory[1] + inertiaHistory[2] + inertiaHistory[3]) * 0.25f;
}

void CameraDragger::ScrollTo(Vec3 spot, bool instant) {
    spot = Reachable(spot);
    if (instant) {
        animating = false;
        point = spot;
        if (GameObject* t = target.Get()) t->transform().SetPosition(spot);
        return;
    }
    // Starts from where the rig is shown; point may already hold the spring-back that Update saves
    // for the next frame.
    animationStart = Reachable(target ? target->transform().Position() : point);
    animationEnd = spot;
    animationPhase = 0;
    // Half the way per second, so a scroll takes two seconds whatever its length.
    animationDelta = 0.5f;
    animating = true;
}

void CameraDragger::Glide(Vec3 distance) {
    animating = false;
    // The glide's steps shrink by inertiaDamp a frame: its sum is the first step / (1 - damp).
    inertia += distance * (1 - inertiaDamp);
    // A hard edge stops the glide where it meets it (Update).
    if (stopAtBox) return;
    // Never past the box's springy edge: a burst of notches there only stops against it.
    for (int i = 0; i < 3; ++i) {
        // The first step whose whole glide just reaches the edge: with 5 units left and a damp of
        // 0.9 it is 0.5.
        const float room = (inertia[i] > 0 ? boxMax[i] - point[i] : boxMin[i] - point[i]) * (1 - inertiaDamp);
        if ((inertia[i] > 0 && inertia[i] > room) || (inertia[i] < 0 && inertia[i] < room)) inertia[i] = room;
    }
}
