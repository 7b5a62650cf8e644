#include "AutoPlayer.h"

#include "Core/GameManager.h"
#include "GameUI/BackToMapButton.h"
#include "GameUI/Clapperboard.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionData.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Targets/InfiniteRoom.h"

#include <algorithm>

// --- the campaign's last stage: its next button leaves the game scene ---

bool AutoPlayer::HandleLeaveForMap() {
    // The next button took. It leaves for the map (the run follows the scene change), or it opens
    // the campaign shop, whose own next button leads on from there.
    if (game.ShoppingMode()) return false;
    if (PlayTracking::LeaveViaNext) return true;
    // The shop should have come, but this scene has none: back by the map button, pressed twice.
    BackToMapButton* back = backToMap.Get(engine.ActiveScene());
    Button* button = back ? back->myButton.Get() : nullptr;
    if (backPressedAt >= 0 && clock - backPressedAt < 0.4f) {
        // The second press, within the half second that confirms the first.
        if (button && Pressed(button->gameObject())) backPressedAt = -1;
        return true;
    }
    if (clock - lastPressAt < 2 * PressWait) return true;
    if (button && Pressed(button->gameObject())) {
        backPressedAt = clock;
        return true;
    }
    if (clock - stageEndedAt > 4 * NoPanelLimit)
        Finish("the campaign's last stage is done and neither its next button nor the map button leads on");
    return true;
}

// --- on the map ---

AutoPlayer::MapPlayer::MapPlayer(Engine& e) : engine(e) {
    waitUntil = LookSeconds;
}

bool AutoPlayer::MapPlayer::Busy() const {
    if (Clapperboard* board = Clapperboard::Instance(); board && board->IsAnimating()) return true;
    CameraDragger* d = dragger.Get(engine.ActiveScene());
    return d && (d->Animating() || glm::length(d->Inertia()) > 1e-3f);
}

GameObject* AutoPlayer::MapPlayer::PickTarget() const {
    ProgressionData* data = ProgressionData::Instance();
    ProgRoomGenerator* generator = map.Get(engine.ActiveScene());
    if (!data || !generator) return nullptr;
    if (data->Completed()) {
        InfiniteRoom* room = entrance.Get(engine.ActiveScene());
        return room && !room->locked ? room->gameObject() : nullptr;
    }
    // The next stage to pass; once every open stage has a record, the weakest one to improve.
    ProgressionStageMarker* best = nullptr;
    for (ProgressionStageMarker* m : generator->StageMarkers) {
        if (!m || !m->Unlocked() || m->BonusLocked()) continue;
        if (m->Grade() < 0) return m->gameObject();
        if (m->Grade() < 3 && (!best || m->Grade() < best->Grade())) best = m;
    }
    return best ? best->gameObject() : nullptr;
}

void AutoPlayer::MapPlayer::Drag(float pixels) {
    InputSystem& input = engine.GetInput();
    pointer = {input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.5f - pixels * 0.5f};
    input.PointerPressed(AutoPlayer::PointerId, pointer);
    // Several frames of motion, as a finger moves (far more than a tap's few pixels), then a few
    // slow ones so the map does not fly on after the finger is lifted.
    dragStepsLeft = DragSteps + SettleSteps;
    dragStep = pixels / static_cast<float>(DragSteps);
    ++drags;
}

void AutoPlayer::MapPlayer::Tick(float dt) {
    clock += dt;
    InputSystem& input = engine.GetInput();
    if (dragStepsLeft > 0) {
        pointer.y += dragStepsLeft > SettleSteps ? dragStep : (dragStep > 0 ? 0.5f : -0.5f);
        input.PointerMoved(AutoPlayer::PointerId, pointer);
        if (--dragStepsLeft == 0) {
            input.PointerReleased(AutoPlayer::PointerId, pointer);
            waitUntil = clock + 0.5f;
        }
        return;
    }
    if (clock < waitUntil || Busy()) return;
    GameObject* target = PickTarget();
    if (!target) return;
    CameraDragger* d = dragger.Get(engine.ActiveScene());
    Camera* camera = d ? d->camera.Get() : nullptr;
    if (!camera) return;
    // Aim at the middle of what takes the tap, not its foot.
    Vec3 centre = target->transform().Position();
    if (Collider* c = target->GetComponent<Collider>()) {
        Vec3 lo, hi;
        c->GetBounds(lo, hi);
        centre = (lo + hi) * 0.5f;
    }
    const Vec3 screen = camera->WorldToScreenPoint(centre);
    const float w = static_cast<float>(input.ScreenWidth()), h = static_cast<float>(input.ScreenHeight());
    const bool inFront = screen.z > 0;
    if (inFront && screen.x > w * 0.05f && screen.x < w * 0.95f && screen.y > h * 0.15f &&
        screen.y < h * 0.85f) {
        input.ScriptTap(AutoPlayer::PointerId, {screen.x, screen.y});
        ++taps;
        waitUntil = clock + RetrySeconds;
        return;
    }
    // Off screen: a drag that brings it to the middle, as far as one stroke of the finger goes. The
    // finger pulls the avenue along, so the stroke runs against the way the camera has to go.
    const float perPixel = d->up.z * d->multiplier * CameraDragger::ReferenceHeight / h;
    if (std::abs(perPixel) < 1e-6f) return;
    const float pixels = (centre.z - d->Point().z) / perPixel;
    Log::Info("Autoplay: dragging the map towards {} at z {:.1f}", target->Name(), centre.z);
    Drag(std::clamp(pixels, -h * 0.6f, h * 0.6f));
}
