#pragma once
// An on/off switch: a click flips it; the checkmark graphic is shown while it is on.
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UIEvent.h"

class Toggle : public Selectable {
public:
    // Written directly it changes without listeners.
    bool IsOn = true;
    Handle<Graphic> Checkmark;
    UIEvent<bool> OnValueChanged;

    void SetIsOn(bool on); // listeners run when it changes
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEvent& e) override;
    void Awake() override { UpdateVisuals(); }
    void LateUpdate() override { UpdateVisuals(); }
    static void Fields(FieldList<Toggle>& f);

private:
    void UpdateVisuals();
};
