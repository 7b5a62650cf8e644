/*
 * Derives whether a control reacts, its tint and its graphic from its own fields and the groups
 * above.
 */
#include "Platform/UI/Selectable.h"

#include "Platform/UI/UIState.h"

bool Selectable::IsInteractable() const {
    return Interactable && UIState::Of(*gameObject()).Interactable;
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return DisabledTint;
    return IsPressed() ? PressedTint : NormalTint;
}

Graphic* Selectable::Target() const {
    if (Graphic* g = TargetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    if (IsInteractable()) pressedBy = e.PointerId;
}

void Selectable::OnPointerUp(const PointerEvent& e) {
    // Another pointer's release keeps the hold, and a control that stopped reacting mid-press
    // still lets go.
    if (e.PointerId == pressedBy) pressedBy = -1;
}
