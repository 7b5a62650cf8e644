#pragma once
// Base of the controls (button, slider, toggle): whether it reacts, whether a pointer holds it, and
// the tint its graphic is drawn with in each state.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/IPointerHandler.h"

class Selectable : public Component, public IPointerHandler {
public:
    bool Interactable = true;
    ::Color NormalTint = ::Color::White();
    ::Color PressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    ::Color DisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic tinted; unset means the graphic on this object.
    Handle<Graphic> TargetGraphic;

    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    bool IsPressed() const { return pressedBy >= 0; }
    ::Color CurrentTint() const;
    Graphic* Target() const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override { pressedBy = -1; }

protected:
    template <class T> static void BaseFields(FieldList<T>& f) {
        f.Add("Interactable", &Selectable::Interactable)
            .Add("NormalTint", &Selectable::NormalTint)
            .Add("PressedTint", &Selectable::PressedTint)
            .Add("DisabledTint", &Selectable::DisabledTint)
            .Add("TargetGraphic", &Selectable::TargetGraphic);
    }
    int pressedBy = -1; // pointer id holding it
};
