/*
 * Keeps edge markers on spawners whose targets lie beyond the left or right side of the view.
 * LateUpdate caches the camera and screen width, lets Discover give a free marker to at most one
 * spawner, then has Follow place or free the markers of each side. Project and SideOf read those
 * cached values, so they are only valid once LateUpdate has set them. A marker is free while its
 * Tracked handle is empty, and hiding one through SetShown also empties that handle.
 */
#include "Targets/OutOfScreenIndicator.h"

#include "Core/GameManager.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Camera.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <algorithm>

KR_COMPONENT(OutOfScreenIndicator);

void OutOfScreenIndicator::Fields(FieldList<OutOfScreenIndicator>& f) {
    f.Add("offset", &OutOfScreenIndicator::offset)
        .Add("projectionCamera", &OutOfScreenIndicator::projectionCamera)
        .Add("myCanvas", &OutOfScreenIndicator::myCanvas);
}

void OutOfScreenIndicator::InternalSetup() {
    if (!myCanvas) myCanvas.Reset(GetComponentInParent<Canvas>());
    Transform& t = gameObject()->transform();
    // Child 0 holds the left markers and child 1 the right ones; further children are ignored.
    // Entries without a RectTransform are skipped, so Follow can use Rect unchecked.
    for (int side = 0; side < 2 && side < t.ChildCount(); ++side) {
        Transform& holder = *t.GetChild(side);
        auto& markers = side == 0 ? left : right;
        markers.clear();
        for (int i = 0; i < holder.ChildCount(); ++i)
            if (auto* rect = holder.GetChild(i)->Owner()->GetComponent<RectTransform>())
                markers.push_back({rect, {}});
    }
    Clear();
}

// Showing does not touch Tracked, so the caller sets it first.
void OutOfScreenIndicator::SetShown(Marker& m, bool shown) {
    if (!shown) m.Tracked.Reset();
    if (m.Rect && m.Rect->gameObject()->ActiveSelf() != shown) m.Rect->gameObject()->SetActive(shown);
}

void OutOfScreenIndicator::Clear() {
    for (auto* markers : {&left, &right})
        for (Marker& m : *markers)
            SetShown(m, false);
    spawnerRobin = 0;
}

Vec3 OutOfScreenIndicator::Project(const TargetSpawner& s) const {
    const Transform& t = *s.transform();
    // The offset turns with the spawner but is not scaled by it.
    Vec3 p = camera->WorldToScreenPoint(t.Position() + t.Rotation() * offset);
    // Behind the camera the projection comes out mirrored: put it back on its own side, off-screen.
    if (p.z < 0) {
        // On a 1000 pixel wide screen, a point behind the camera at x 300 mirrors to 700, still on
        // screen, so it is pushed to 1001 and counts as right.
        p.x = screenWidth - p.x;
        if (p.x >= 0 && p.x <= screenWidth) p.x = p.x < screenWidth / 2 ? -1 : screenWidth + 1;
    }
    return p;
}

// Both edges count as on screen, and height is not considered: a target straight above the view
// gets no marker.
OutOfScreenIndicator::Side OutOfScreenIndicator::SideOf(const Vec3& screen) const {
    if (screen.x < 0) return Side::Left;
    if (screen.x > screenWidth) return Side::Right;
    return Side::None;
}

void OutOfScreenIndicator::Discover(TargetSpawner& s) {
    if (!s.HasTarget()) return;
    const Side side = SideOf(Project(s));
    if (side == Side::None) return;
    auto& markers = side == Side::Left ? left : right;
    // Only this side is searched. A target that has just crossed over may still hold a marker on
    // the other side, which Follow frees later in the same frame.
    if (std::any_of(markers.begin(), markers.end(), [&](const Marker& m) { return m.Tracked.Get() == &s; }))
        return;
    for (Marker& m : markers)
        if (!m.Tracked) {
            m.Tracked.Reset(&s);
            SetShown(m, true);
            return;
        }
    // Every marker of that side is taken: this one waits for the scan to come round again.
}

void OutOfScreenIndicator::Follow(std::vector<Marker>& markers, Side side) {
    // Pixels per canvas unit. At scale 2 and width 1000, the right marker sits at 1000 - 75 = 925
    // pixels, which is 462.5 units.
    const float scale = myCanvas ? myCanvas->ScaleFactor() : 1.0f;
    for (Marker& m : markers) {
        if (!m.Tracked) {
            SetShown(m, false); // its spawner went away with its room
            continue;
        }
        const Vec3 p = Project(*m.Tracked.Get());
        // A target that changed sides also loses its marker here and gets a new one when the scan
        // next reaches it.
        if (!m.Tracked->HasTarget() || SideOf(p) != side) {
            SetShown(m, false);
            continue;
        }
        const float x = side == Side::Left ? EdgeInset * scale : screenWidth - EdgeInset * scale;
        // The marker's parent spans the screen from its bottom-left corner, in canvas units.
        m.Rect->AnchorMin = m.Rect->AnchorMax = {0, 0};
        m.Rect->AnchoredPosition = Vec2{x, p.y} / scale;
    }
}

void OutOfScreenIndicator::LateUpdate() {
    if (!GMgr || !GMgr->StageActive()) return;
    SpawnerRoom* room = CurrentRoom();
    // An empty list must stop here, because the scan indexes into it and takes a remainder by its
    // size.
    if (!room || room->AllSpawners().empty()) return;
    camera = projectionCamera ? projectionCamera.Get() : GMgr->MainCamera.Get();
    if (!camera) return;
    screenWidth = static_cast<float>(Engine::Current().GetInput().ScreenWidth());
    const auto& spawners = room->AllSpawners();
    // A room smaller than the last one: the scan starts over.
    if (spawnerRobin >= static_cast<int>(spawners.size())) spawnerRobin = 0;
    // 1. discovery, one spawner a frame
    Discover(*spawners[static_cast<size_t>(spawnerRobin)]);
    // With 20 spawners each is examined once in 20 frames, so a new marker can lag by that much.
    spawnerRobin = (spawnerRobin + 1) % static_cast<int>(spawners.size());
    // 2., 3. the marked ones follow their targets
    Follow(left, Side::Left);
    Follow(right, Side::Right);
}
