#pragma once
// A bar with a value between MinValue and MaxValue. The fill rectangle's anchors follow the value
// (it grows from the start side), the handle sits at the value; dragging on the slider sets it.
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Selectable.h"
#include "Platform/UI/UIEvent.h"

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    bool WholeNumbers = false;
    // Written directly it is tidied (clamped, rounded) at the end of the frame, without listeners.
    float Value = 0.0f;
    SliderDirection Direction = SliderDirection::LeftToRight;
    Handle<RectTransform> FillRect;
    Handle<RectTransform> HandleRect;
    UIEvent<float> OnValueChanged;

    // Clamped (and rounded with WholeNumbers); listeners run when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const; // 0..1 between MinValue and MaxValue
    void SetNormalizedValue(float t);
    float Tidy(float v) const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void Awake() override { UpdateVisuals(); }
    void LateUpdate() override;
    static void Fields(FieldList<Slider>& f);

private:
    void SetFromPointer(const Vec2& pixels);
    void UpdateVisuals();
};
