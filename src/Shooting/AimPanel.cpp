/*
 * Turns pointer input on the panel into aim events. PointerDown, Drag and PointerUp share the
 * dragging flag and the ID of the finger that owns the drag. Update first refreshes the panel's
 * rectangle, then fades the bumpers and derives the edge bands from that rectangle, and finally
 * sends extra aim movement while the dragging finger is in a band.
 */
#include "Shooting/AimPanel.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Time.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Shooting/AimPanelInput.h"
#include "Storage/SettingsManager.h"

KR_COMPONENT(AimPanel);

void AimPanel::Fields(FieldList<AimPanel>& f) {
    f.Add("useContinualMotion", &AimPanel::useContinualMotion)
        .Add("horizontalPercentage", &AimPanel::horizontalPercentage)
        .Add("continualSensitivity", &AimPanel::continualSensitivity)
        .Add("bumpers", &AimPanel::bumpers);
}

namespace {
// Falls back to 1 when there is no engine or no height, because Drag divides by the result.
float ScreenHeight() {
    Engine* e = Engine::CurrentOrNull();
    const int h = e ? e->GetInput().ScreenHeight() : 0;
    return h > 0 ? static_cast<float>(h) : 1.0f;
}
} // namespace

void AimPanel::Awake() {
    GameComponent::Awake();
    // Added only if absent, so an object that already carries the input component does not handle
    // each press twice.
    if (!GetComponent<AimPanelInput>()) gameObject()->AddComponent<AimPanelInput>();
}

// Drops the drag without sending aimEnd; a release arriving later is ignored because dragging is
// already false.
void AimPanel::OnDisable() {
    dragging = false;
    pointerID = -1;
}

void AimPanel::PointerDown(int pointerId, int button) {
    if (button != 0) return;
    dragging = true;
    pointerID = pointerId; // a second finger takes the drag over
    aimStart.Invoke();
}

void AimPanel::Drag(Vec2 pixelDelta) {
    if (!dragging) return;
    // Both axes are divided by the height, so equal finger travel counts equally in either
    // direction: 108 pixels on a screen 1080 high give 0.1 before sensitivity.
    Vec2 d = pixelDelta / ScreenHeight();
    d.x *= SettingsManager::Get(Pref::SensitivityX).FloatValue();
    d.y *= SettingsManager::Get(Pref::SensitivityY).FloatValue();
    if (SettingsManager::Get(Pref::InvertX).BoolValue()) d.x = -d.x;
    if (SettingsManager::Get(Pref::InvertY).BoolValue()) d.y = -d.y;
    aimDelta.Invoke(d);
}

void AimPanel::PointerUp(int pointerId, int button) {
    // Once a second finger has taken over, the first one's release no longer matches pointerID and
    // cannot end the drag.
    if (!dragging || button != 0 || pointerId != pointerID) return;
    dragging = false;
    pointerID = -1;
    aimEnd.Invoke(true);
}

void AimPanel::RefreshRect() {
    if (GetComponent<RectTransform>()) {
        // Refresh stands first so that it runs on each call. laidOut forces the first calculation
        // even if the layout reports no change.
        if (!layout.Refresh(*gameObject()) && laidOut) return;
        laidOut = true;
        const UIRect& r = layout.Rect();
        const UIMatrix& m = layout.ToScreen();
        const Vec2 corners[4] = {
            Vec2(m * glm::vec3(r.Min, 1.0f)), Vec2(m * glm::vec3(r.Min.x, r.Max().y, 1.0f)),
            Vec2(m * glm::vec3(r.Max(), 1.0f)), Vec2(m * glm::vec3(r.Max().x, r.Min.y, 1.0f))};
        // The box around all four transformed corners, since a rotation or mirroring can make any
        // of them the smallest or largest.
        Vec2 lo = corners[0], hi = corners[0];
        for (const Vec2& c : corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        myRect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        return;
    }
    // Without a rectangle the panel is the whole screen.
    laidOut = false;
    Engine* e = Engine::CurrentOrNull();
    myRect = {0, 0, e ? static_cast<float>(e->GetInput().ScreenWidth()) : 0.0f, ScreenHeight()};
}

void AimPanel::Update() {
    const float dt = Time::DeltaTime();
    // 1. the panel's rectangle
    RefreshRect();
    // 2. bumpers fade
    for (size_t i = 0; i < bumperColors.size(); ++i) {
        // Fades by 2 per second against the 3 per second added in a band, a net gain of about 1.
        // It runs before the early returns below, so the bumpers still fade after a release.
        bumperColors[i].a = std::max(0.0f, bumperColors[i].a - 2 * dt);
        if (i < bumpers.size())
            if (Image* b = bumpers[i].Get()) {
                b->Color = bumperColors[i];
                b->SetEnabled(bumperColors[i].a > 0);
            }
    }
    // 3. where the aim dot may go
    const float left = myRect.x, width = myRect.z;
    // Half a band is cut off at each side: a panel 1000 wide at 0.2 gives 100 to 900.
    xAimPositionBounds = {left + width * horizontalPercentage * 0.5f,
                          left + width - width * horizontalPercentage * 0.5f};
    // 4. the finger, kept inside
    Engine* engine = Engine::CurrentOrNull();
    const float x = Mathf::Clamp(engine ? engine->GetInput().PointerPosition().x : 0.0f, xAimPositionBounds.x,
                                 xAimPositionBounds.y);
    // 5. edge bands turn the aim only while dragging under the player's control
    if (!dragging || !useContinualMotion || !PlayerInControl()) return;
    // 6.
    continualDelta = {0, 0};
    const float w = width * horizontalPercentage;
    // A panel without width or bands has no edge to turn at, and w is a divisor below.
    if (w <= 0) return;
    if (x < left + w) {
        bumperColors[0].a += 3 * dt;
        // Turning grows towards the edge, but x was clamped to half a band: with a band of 200, x
        // = 150 gives 0.25 of the sensitivity and the limit of 100 gives 0.5.
        continualDelta.x = -(1 - Mathf::Clamp01((x - left) / w)) * continualSensitivity.x;
    }
    const float rightBand = left + width * (1 - horizontalPercentage);
    if (x > rightBand) {
        bumperColors[1].a += 3 * dt;
        continualDelta.x = Mathf::Clamp01((x - rightBand) / w) * continualSensitivity.x;
    }
    // 7.
    if (continualDelta == Vec2{0, 0}) return;
    if (SettingsManager::Get(Pref::InvertX).BoolValue()) continualDelta.x = -continualDelta.x;
    aimDelta.Invoke(continualDelta);
}
