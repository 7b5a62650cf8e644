/*
 * Flips the state on a click, shows or hides the checkmark, then calls listeners.
 */
#include "Platform/UI/Toggle.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(Toggle);

void Toggle::Fields(FieldList<Toggle>& f) {
    BaseFields(f);
    f.Add("IsOn", &Toggle::IsOn).Add("Checkmark", &Toggle::Checkmark);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    IsOn = on;
    UpdateVisuals();
}

void Toggle::SetIsOn(bool on) {
    // Setting the current state again calls nobody, so a listener may repeat it without looping.
    if (on == IsOn) return;
    SetIsOnWithoutNotify(on);
    OnValueChanged.Invoke(IsOn);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!IsOn);
}

void Toggle::UpdateVisuals() {
    if (Graphic* g = Checkmark.Get()) g->SetEnabled(IsOn);
}
