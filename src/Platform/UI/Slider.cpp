/*
 * Keeps a number, its bounds and its picture in step. Pointer input becomes a 0..1 position along
 * the bar, then a value through SetNormalizedValue and SetValue, and UpdateVisuals turns the value
 * back into anchors. LateUpdate repeats the tidying and the anchors, which covers fields written
 * directly.
 */
#include "Platform/UI/Slider.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(Slider);

void Slider::Fields(FieldList<Slider>& f) {
    BaseFields(f);
    f.Add("MinValue", &Slider::MinValue)
        .Add("MaxValue", &Slider::MaxValue)
        .Add("WholeNumbers", &Slider::WholeNumbers)
        .Add("Value", &Slider::Value)
        .Enum("Direction", &Slider::Direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"})
        .Add("FillRect", &Slider::FillRect)
        .Add("HandleRect", &Slider::HandleRect);
}

float Slider::Tidy(float v) const {
    // The bounds may be given in either order, while the clamp takes the smaller one first.
    float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    v = Mathf::Clamp(v, lo, hi);
    return WholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    Value = Tidy(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    // The old value is tidied before comparing: with a maximum of 1 and Value set directly to 5,
    // SetValue(1) tells no listener.
    float before = Tidy(Value);
    SetValueWithoutNotify(v);
    if (Value != before) OnValueChanged.Invoke(Value);
}

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero below.
    if (MaxValue == MinValue) return 0.0f;
    // Holds for swapped bounds too: 2.5 on a slider from 10 to 0 is -7.5 / -10 = 0.75.
    return Mathf::Clamp01((Tidy(Value) - MinValue) / (MaxValue - MinValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(MinValue + (MaxValue - MinValue) * Mathf::Clamp01(t));
}

void Slider::SetFromPointer(const Vec2& pixels) {
    RectTransform* rt = GetComponent<RectTransform>();
    Vec2 local;
    if (!rt || !rt->ScreenPointToLocal(pixels, local)) return;
    UIRect r = rt->Rect();
    bool vertical = Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (r.Size[axis] <= 0) return;
    float t = Mathf::Clamp01((local[axis] - r.Min[axis]) / r.Size[axis]);
    // A press on the very end of the bar is its end value, whatever the rounding of screen to bar.
    constexpr float EndSnap = 1e-4f;
    if (t < EndSnap) t = 0;
    if (t > 1 - EndSnap) t = 1;
    if (Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable() && e.Button == 0) SetFromPointer(e.Position);
}

void Slider::OnDrag(const PointerEvent& e) {
    // Only the pointer that holds the slider moves it; a second finger is ignored.
    if (IsInteractable() && e.PointerId == pressedBy) SetFromPointer(e.Position);
}

void Slider::LateUpdate() {
    Value = Tidy(Value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool vertical = Direction == SliderDirection::BottomToTop || Direction == SliderDirection::TopToBottom;
    bool reverse = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (RectTransform* fill = FillRect.Get()) {
        // Reversed at 0.3, the fill spans 0.7 to 1. The other axis keeps its anchors.
        fill->AnchorMin[axis] = reverse ? 1 - t : 0;
        fill->AnchorMax[axis] = reverse ? 1 : t;
    }
    if (RectTransform* handle = HandleRect.Get()) {
        float at = reverse ? 1 - t : t;
        // Both anchors at one point leave the handle's length along the bar to its SizeDelta.
        handle->AnchorMin[axis] = at;
        handle->AnchorMax[axis] = at;
    }
}
