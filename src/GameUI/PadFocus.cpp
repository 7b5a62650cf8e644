#include "GameUI/PadFocus.h"

#include "Core/GameManager.h"
#include "GameUI/GameKeys.h"
#include "GameUI/GameMenu.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SessionLog.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Selectable.h"
#include "Shooting/CameraDragger.h"
#include "Shooting/ClickableBehaviour.h"
#include "Shop/ShopBox.h"
#include "Shop/ShopContainer.h"

#include <algorithm>
#include <limits>

KR_COMPONENT(PadFocus);

namespace {
Vec2 Centre(const PadFocus::Target& t) {
    return (t.min + t.max) * 0.5f;
}

PadFocus::Target ButtonTarget(Button* b) {
    Vec2 c[4];
    b->GetComponent<RectTransform>()->GetScreenCorners(c);
    PadFocus::Target t;
    t.button = b;
    t.min = glm::min(c[0], c[2]);
    t.max = glm::max(c[0], c[2]);
    t.tapAt = Centre(t);
    return t;
}
} // namespace

void PadFocus::Fields(FieldList<PadFocus>& f) {
    f.Add("marker", &PadFocus::marker).Add("margin", &PadFocus::margin);
}

std::optional<PadFocus::Target> PadFocus::ThingTarget(GameObject* thing, const Camera& camera,
                                                      bool uiOnlyButtonsBlock) const {
    const Collider* collider = thing->GetComponent<Collider>();
    if (!collider || !collider->IsActiveAndEnabled()) return std::nullopt;
    Vec3 lo, hi;
    collider->GetBounds(lo, hi);
    Target t;
    t.thing = thing;
    t.min = Vec2{std::numeric_limits<float>::max()};
    t.max = Vec2{std::numeric_limits<float>::lowest()};
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        const Vec3 s = camera.WorldToScreenPoint(corner);
        if (s.z <= 0) return std::nullopt; // partly behind the camera
        t.min = glm::min(t.min, Vec2{s.x, s.y});
        t.max = glm::max(t.max, Vec2{s.x, s.y});
    }
    // A tap presses it where the pointer's ray meets its own collider first and no UI that would take
    // the tap lies over the spot: the middle of its box on screen, else the first of a few points
    // round it.
    const InputSystem& input = Engine::Current().GetInput();
    const Vec2 screen{static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())};
    EventSystem* events = EventSystem::CurrentOrNull();
    const float at[] = {0.5f, 0.25f, 0.75f};
    for (float fy : at)
        for (float fx : at) {
            const Vec2 p = t.min + (t.max - t.min) * Vec2{fx, fy};
            if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) continue;
            if (GameObject* ui = events ? events->HitTest(p) : nullptr)
                if (!uiOnlyButtonsBlock || dynamic_cast<Selectable*>(EventSystem::HandlerFor(ui))) continue;
            const Ray ray = camera.ScreenPointToRay(p);
            RaycastHit hit;
            if (!Physics::Raycast(ray.Origin, ray.Direction, hit) || hit.HitObject() != thing) continue;
            t.tapAt = p;
            return t;
        }
    return std::nullopt;
}

// The camera the map's markers are tapped through, while the map's dragger passes taps on; null when
// markers take no taps.
const Camera* PadFocus::MapCamera() const {
    auto* dragger = GetScene()->FindFirst<CameraDragger>();
    return dragger && dragger->IsActiveAndEnabled() ? dragger->camera.Get() : nullptr;
}

// The shop's camera while a tap on a box selects it: the shop reads the pointer itself, past any UI
// but a button (the stage's aim panel lies over the stands). Not under the menu, though.
const Camera* PadFocus::ShopCamera(const ShopContainer*& shop) const {
    const GameMenu* menu = gameObject()->GetComponent<GameMenu>();
    shop = GetScene()->FindFirst<ShopContainer>();
    if (!shop || !shop->TakesBoxTaps() || (menu && menu->IsOpen())) return nullptr;
    const GameManager* gm = GameManager::Existing();
    return gm && gm->MainCamera ? gm->MainCamera.Get() : Camera::Main();
}

std::vector<PadFocus::Target> PadFocus::Targets() const {
    std::vector<Target> out;
    Scene& scene = *GetScene();
    std::vector<Button*> buttons;
    scene.FindAll(buttons);
    for (Button* b : buttons)
        if (GameKeys::Pressable(b)) out.push_back(ButtonTarget(b));
    if (const Camera* camera = MapCamera()) {
        std::vector<ClickableBehaviour*> things;
        scene.FindAll(things);
        for (ClickableBehaviour* c : things)
            if (c->IsActiveAndEnabled())
                if (auto t = ThingTarget(c->gameObject(), *camera, false)) out.push_back(*t);
    }
    const ShopContainer* shop = nullptr;
    if (const Camera* camera = ShopCamera(shop))
        for (ShopBox* box : shop->Boxes())
            if (box && box->IsActiveAndEnabled())
                if (auto t = ThingTarget(box->gameObject(), *camera, true)) out.push_back(*t);
    return out;
}

std::optional<PadFocus::Target> PadFocus::Current() const {
    if (Button* b = focused.Get()) {
        if (!GameKeys::Pressable(b)) return std::nullopt;
        return ButtonTarget(b);
    }
    // The focused thing alone, under the same rules as when it took the focus: the frame follows it
    // every frame without looking over the whole scene.
    GameObject* thing = focusedThing.Get();
    if (!thing) return std::nullopt;
    if (auto* c = thing->GetComponent<ClickableBehaviour>(); c && c->IsActiveAndEnabled())
        if (const Camera* camera = MapCamera()) return ThingTarget(thing, *camera, false);
    if (auto* box = thing->GetComponent<ShopBox>(); box && box->IsActiveAndEnabled()) {
        const ShopContainer* shop = nullptr;
        if (const Camera* camera = ShopCamera(shop)) return ThingTarget(thing, *camera, true);
    }
    return std::nullopt;
}

Button* PadFocus::Focused() const {
    Button* b = focused.Get();
    return b && GameKeys::Pressable(b) ? b : nullptr;
}

GameObject* PadFocus::FocusedThing() const {
    auto t = focusedThing ? Current() : std::nullopt;
    return t ? t->thing : nullptr;
}

bool PadFocus::Move(Vec2 direction) {
    const std::optional<Target> from = Current();
    const InputSystem& input = Engine::Current().GetInput();
    const Vec2 origin = from ? Centre(*from) : Vec2{input.ScreenWidth() * 0.5f, input.ScreenHeight() * 0.5f};
    const Target* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    const std::vector<Target> targets = Targets();
    for (const Target& t : targets) {
        if (from && t.button == from->button && t.thing == from->thing) continue;
        const Vec2 d = Centre(t) - origin;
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
            best = &t;
        }
    }
    if (!best) {
        // Past the last marker on screen the map scrolls on, as the arrow keys do; the focus stays.
        auto* keys = gameObject()->GetComponent<GameKeys>();
        return direction.x == 0 && keys && keys->ScrollMap(direction.y);
    }
    focused = best->button;
    focusedThing = best->thing;
    PlaceMarker();
    return true;
}

bool PadFocus::PressFocused() {
    const std::optional<Target> t = Current();
    if (!t) return false;
    if (t->button) {
        t->button->Press();
        return true;
    }
    // A tap of the mouse's pointer where the thing shows, routed as any tap: never while the mouse
    // itself is held, which would tear its press in two.
    InputSystem& input = Engine::Current().GetInput();
    if (input.PointerHeld(0)) return false;
    input.ScriptTap(0, t->tapAt);
    return true;
}

void PadFocus::PlaceMarker() {
    RectTransform* frame = marker.Get();
    if (!frame) return;
    const bool any = focused || focusedThing;
    if (!any && !frame->gameObject()->ActiveSelf()) return;
    const std::optional<Target> t = any ? Current() : std::nullopt;
    const Transform* parent = frame->transform()->Parent();
    const auto* area = parent ? parent->Owner()->GetComponent<RectTransform>() : nullptr;
    frame->gameObject()->SetActive(t && area);
    if (!t || !area) return;
    // From screen pixels to the parent's units, from its bottom left corner.
    Vec2 a[4];
    area->GetScreenCorners(a);
    const float scale = area->Size().x > 0 ? (a[2].x - a[0].x) / area->Size().x : 1;
    if (scale <= 0) return;
    frame->AnchorMin = frame->AnchorMax = frame->Pivot = {0, 0};
    frame->AnchoredPosition = (t->min - a[0]) / scale - Vec2{margin, margin};
    frame->SizeDelta = (t->max - t->min) / scale + Vec2{2 * margin, 2 * margin};
}

void PadFocus::Update() {
    InputSystem& input = Engine::Current().GetInput();
    const std::pair<int, Vec2> pads[] = {
        {Keys::PadUp, {0, 1}}, {Keys::PadDown, {0, -1}}, {Keys::PadLeft, {-1, 0}}, {Keys::PadRight, {1, 0}}};
    for (auto [key, direction] : pads)
        if (input.GetKeyDown(key) && Move(direction)) SessionLog::KeyActedOn(key);
    // The frame follows its target (a panel sliding in, the map scrolling) and goes when it does.
    PlaceMarker();
}
