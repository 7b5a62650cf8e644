#pragma once
// Hands the presses that no screen UI element catches to the aim panel on the same object. Kept
// apart so the panel's header stays free of the input layer's names.
#include "Platform/Component.h"
#include "Platform/UI/IPointerHandler.h"

class AimPanelInput : public Component, public IPointerHandler {
public:
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
};
