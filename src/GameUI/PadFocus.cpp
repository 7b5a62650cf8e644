#include "GameUI/PadFocus.h"

#include "GameUI/GameKeys.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Scene.h"
#include "Platform/SessionLog.h"

#include <limits>
#include <vector>

KR_COMPONENT(PadFocus);

namespace {
Vec2 Centre(const Button& b) {
    Vec2 c[4];
    b.GetComponent<RectTransform>()->GetScreenCorners(c);
    return (c[0] + c[2]) * 0.5f;
}
} // namespace

void PadFocus::Fields(FieldList<PadFocus>& f) {
    f.Add("marker", &PadFocus::marker).Add("margin", &PadFocus::margin);
}

Button* PadFocus::Focused() const {
    Button* b = focused.Get();
    return b && GameKeys::Pressable(b) ? b : nullptr;
}

bool PadFocus::Move(Vec2 direction) {
    std::vector<Button*> buttons;
    GetScene()->FindAll(buttons);
    const Button* from = Focused();
    const InputSystem& input = Engine::Current().GetInput();
    const Vec2 origin = from ? Centre(*from) : Vec2{input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.5f};
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : buttons) {
        if (b == from || !GameKeys::Pressable(b)) continue;
        const Vec2 d = Centre(*b) - origin;
        const float distance = glm::length(d);
        float score = distance;
        if (from) {
            // Only what lies that way (within 60 degrees of it), the straighter the better.
            const float along = distance > 0 ? glm::dot(d, direction) / distance : 0;
            if (along < 0.5f) continue;
            score = distance * (2 - along);
        }
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (!best) return false;
    focused = best;
    PlaceMarker();
    return true;
}

bool PadFocus::PressFocused() {
    Button* b = Focused();
    if (!b) return false;
    b->Press();
    return true;
}

void PadFocus::PlaceMarker() {
    RectTransform* frame = marker.Get();
    if (!frame) return;
    const Button* b = Focused();
    if (!b && !frame->gameObject()->ActiveSelf()) return;
    const Transform* parent = frame->transform()->Parent();
    const auto* area = parent ? parent->Owner()->GetComponent<RectTransform>() : nullptr;
    frame->gameObject()->SetActive(b && area);
    if (!b || !area) return;
    // From screen pixels to the parent's units, from its bottom left corner.
    Vec2 a[4], c[4];
    area->GetScreenCorners(a);
    b->GetComponent<RectTransform>()->GetScreenCorners(c);
    const float scale = area->Size().x > 0 ? (a[2].x - a[0].x) / area->Size().x : 1;
    if (scale <= 0) return;
    frame->AnchorMin = frame->AnchorMax = frame->Pivot = {0, 0};
    frame->AnchoredPosition = (c[0] - a[0]) / scale - Vec2{margin, margin};
    frame->SizeDelta = (c[2] - c[0]) / scale + Vec2{2 * margin, 2 * margin};
}

void PadFocus::Update() {
    InputSystem& input = Engine::Current().GetInput();
    const std::pair<int, Vec2> pads[] = {
        {Keys::PadUp, {0, 1}}, {Keys::PadDown, {0, -1}}, {Keys::PadLeft, {-1, 0}}, {Keys::PadRight, {1, 0}}};
    for (auto [key, direction] : pads)
        if (input.GetKeyDown(key) && Move(direction)) SessionLog::KeyActedOn(key);
    // The frame follows its button (a panel sliding in) and goes when the button does.
    PlaceMarker();
}
