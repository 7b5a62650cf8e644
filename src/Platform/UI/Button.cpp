/*
 * Sends pointer clicks and direct Press calls through one check before the listeners run.
 */
#include "Platform/UI/Button.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(Button);

void Button::Press() {
    if (IsActiveAndEnabled() && IsInteractable()) OnClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}
