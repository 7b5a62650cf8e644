#pragma once
// A button: a release over the button that was pressed on it is a click, and the click listeners
// run while it is interactable.
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UIEvent.h"

class Button : public Selectable {
public:
    UIEvent<> OnClick;

    // As a click would (interactable only); for keyboard shortcuts and tests.
    void Press();

    void OnPointerClick(const PointerEvent& e) override;
    static void Fields(FieldList<Button>& f) { BaseFields(f); }
};
