#include "GameUI/PadAim.h"

#include "GameUI/GameMenu.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/SessionLog.h"
#include "Platform/Time.h"
#include "Platform/UI/EventSystem.h"
#include "Shooting/AimPanel.h"

#include <algorithm>

KR_COMPONENT(PadAim);

void PadAim::Fields(FieldList<PadAim>& f) {
    f.Add("dragSpeed", &PadAim::dragSpeed);
}

bool PadAim::Aiming() const {
    Engine* e = Engine::CurrentOrNull();
    return e && e->GetInput().PointerHeld(PointerId);
}

bool PadAim::OwnsButtons() const {
    return Aiming() || (letGoFrame != 0 && letGoFrame == Time::FrameCount());
}

void PadAim::LetGo(Vec2 where, int key) {
    Engine::Current().GetInput().PointerReleased(PointerId, where);
    letGoFrame = Time::FrameCount();
    SessionLog::KeyActedOn(key);
}

void PadAim::Update() {
    InputSystem& input = Engine::Current().GetInput();
    const float w = static_cast<float>(input.ScreenWidth()), h = static_cast<float>(input.ScreenHeight());
    // Without a drag of its own and with the stick at rest there is nothing to do (the common frame).
    if (!Aiming() && input.Stick() == Vec2{0, 0}) return;
    const GameMenu* menu = gameObject()->GetComponent<GameMenu>();
    const bool menuOpen = menu && menu->IsOpen();
    if (Aiming()) {
        // Let go: A kicks where the aim is; B (or the menu opening) cancels at the bottom edge.
        if (menuOpen) {
            Engine::Current().GetInput().PointerReleased(PointerId, {w * 0.5f, 1});
            return;
        }
        if (input.GetKeyDown(Keys::PadB)) return LetGo({w * 0.5f, 1}, Keys::PadB);
        if (input.GetKeyDown(Keys::PadA)) return LetGo(at, Keys::PadA);
        const Vec2 step = input.Stick() * (dragSpeed * h * Time::UnscaledDeltaTime());
        if (step != Vec2{0, 0}) {
            at = {std::clamp(at.x + step.x, 0.0f, w - 1), std::clamp(at.y + step.y, 0.0f, h - 1)};
            input.PointerMoved(PointerId, at);
        }
        return;
    }
    if (menuOpen || input.Stick() == Vec2{0, 0}) return;
    // The middle of the screen is the aim panel's, unless another panel lies over it there.
    const Vec2 start{w * 0.5f, h * 0.45f};
    if (GameObject* hit = EventSystem::Get().HitTest(start); hit && !hit->GetComponentInParent<AimPanel>())
        return;
    at = start;
    input.PointerPressed(PointerId, at, 0);
}
