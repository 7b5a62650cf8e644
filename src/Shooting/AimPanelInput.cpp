/*
 * Stands in the event system as a fallback handler while enabled and passes presses, drags and
 * releases to the AimPanel beside it, if that panel is active.
 */
#include "Shooting/AimPanelInput.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/UI/EventSystem.h"
#include "Shooting/AimPanel.h"

KR_COMPONENT(AimPanelInput);

void AimPanelInput::OnEnable() {
    if (Engine::CurrentOrNull()) EventSystem::Get().AddFallbackHandler(*this);
}

void AimPanelInput::OnDisable() {
    // The event system may already be gone at this point, so a null result is accepted.
    if (EventSystem* es = EventSystem::CurrentOrNull()) es->RemoveFallbackHandler(*this);
}

// A disabled panel takes no pointer events (the controls tutorial relies on it).
void AimPanelInput::OnPointerDown(const PointerEvent& e) {
    if (auto* panel = GetComponent<AimPanel>(); panel && panel->IsActiveAndEnabled())
        panel->PointerDown(e.PointerId, e.Button);
}

// Only the movement is passed on; the panel ignores it unless a press began a drag.
void AimPanelInput::OnDrag(const PointerEvent& e) {
    if (auto* panel = GetComponent<AimPanel>(); panel && panel->IsActiveAndEnabled()) panel->Drag(e.Delta);
}

void AimPanelInput::OnPointerUp(const PointerEvent& e) {
    if (auto* panel = GetComponent<AimPanel>(); panel && panel->IsActiveAndEnabled())
        panel->PointerUp(e.PointerId, e.Button);
}
