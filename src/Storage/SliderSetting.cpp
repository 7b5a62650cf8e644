/*
 * Ties a slider to one number preference and keeps the two in step. Awake finds the preference's
 * range and sets the bound flag, without which Pull and OnValueChanged do nothing. Pull carries
 * the preference to the slider and OnValueChanged carries the slider to the preference; each
 * writes only on a difference and ends in TurnBall, which redraws the ball and the value text. The
 * slider element is reached only through virtual functions, so a subclass can replace it.
 */
#include "Storage/SliderSetting.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Storage/FloatPrefDescriptor.h"
#include "Storage/IntPrefDescriptor.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(SliderSetting);

namespace {

constexpr float FullTurnsAcrossRange = 3;
} // namespace

void SliderSetting::Fields(FieldList<SliderSetting>& f) {
    f.Enum("boundSetting", &SliderSetting::boundSetting, PrefNames())
        .Add("integerValue", &SliderSetting::integerValue)
        .Add("autoLabel", &SliderSetting::autoLabel)
        .Add("mySlider", &SliderSetting::mySlider)
        .Add("spinningBall", &SliderSetting::spinningBall)
        .Add("valueLabel", &SliderSetting::valueLabel)
        .Add("valueNames", &SliderSetting::valueNames)
        .Add("valueScale", &SliderSetting::valueScale)
        .Add("valueSuffix", &SliderSetting::valueSuffix);
}

SettingsManager::SettingsValue& SliderSetting::Value() const {
    return SettingsManager::Get(boundSetting);
}

std::string SliderSetting::LabelText() const {
    return Value().Description.UIName;
}

void SliderSetting::Awake() {
    const PrefDescription& d = Value().Description;
    if (integerValue) {
        // The descriptor's class must match integerValue. With integerValue set on SensitivityX, a
        // float preference, the cast gives null and the slider stays unbound.
        if (auto* i = dynamic_cast<const IntPrefDescriptor*>(&d)) {
            rangeMin = static_cast<float>(i->RangeMin);
            rangeMax = static_cast<float>(i->RangeMax);
            bound = true;
        }
    } else if (auto* f = dynamic_cast<const FloatPrefDescriptor*>(&d)) {
        rangeMin = f->RangeMin;
        rangeMax = f->RangeMax;
        bound = true;
    }
    if (!bound) {
        // The last argument completes the article: "a" plus "n Integer" reads "an Integer", and
        // "a" plus " Float" reads "a Float".
        Log::Error("SliderSetting on '{}': {} is a {} preference and cannot be bound to a{} slider",
                   gameObject()->Path(), PrefName(boundSetting), PrefTypeName(d.PrefType),
                   integerValue ? "n Integer" : " Float");
        return;
    }
    if (autoLabel) SetLabel(d.UIName);
    ConfigureSlider(rangeMin, rangeMax, integerValue);
    // Listening starts after the bounds are set, so a value change caused by new bounds cannot
    // reach the preference through this listener.
    ListenToSlider();
    Pull();
}

void SliderSetting::OnEnable() {
    Pull();
}

void SliderSetting::Start() {
    Pull();
}

// Has no bound check of its own: reading a preference as the wrong type throws, so SpinAngle and
// ValueText test the flag before calling it.
float SliderSetting::CurrentValue() const {
    return integerValue ? static_cast<float>(Value().IntValue()) : Value().FloatValue();
}

float SliderSetting::SpinAngle() const {
    // An empty range would divide by zero below, and std::clamp needs its low bound not above its
    // high one.
    if (!bound || rangeMax <= rangeMin) return 0;
    // The slider cannot show a value outside its range, so neither does the ball.
    float v = std::clamp(CurrentValue(), rangeMin, rangeMax);
    // Sensitivity 200 in the range 50 to 400 is 150/350 of the way, so the angle is about -463
    // degrees.
    return -FullTurnsAcrossRange * 360.0f * (v - rangeMin) / (rangeMax - rangeMin);
}

std::string SliderSetting::ValueText() const {
    if (!bound) return "";
    const float v = std::clamp(CurrentValue(), rangeMin, rangeMax);
    if (integerValue && !valueNames.empty()) {
        // Names count from the range's minimum: in a range of 0 to 2, value 1 picks the second
        // name. A value with no name falls through to the number.
        const long i = std::lround(v - rangeMin);
        if (i >= 0 && i < static_cast<long>(valueNames.size())) return valueNames[static_cast<size_t>(i)];
    }
    // A volume of 0.8 with scale 100 and suffix " %" gives "80 %".
    return std::to_string(std::lround(v * valueScale)) + valueSuffix;
}

void SliderSetting::TurnBall() {
    if (Text* label = valueLabel.Get()) label->SetText(ValueText());
    if (spinningBall)
        spinningBall->transform().SetLocalRotation(Rotations::AngleAxis(SpinAngle(), Vectors::Forward));
}

void SliderSetting::Pull() {
    if (!bound) return;
    SettingsManager::SettingsValue& v = Value();
    // Without a slider element the result is empty and the comparison is skipped, but the ball and
    // the text still follow the preference.
    if (auto shown = SliderValue()) {
        if (integerValue) {
            if (std::lround(*shown) != v.IntValue()) SetSliderValue(static_cast<float>(v.IntValue()));
        } else if (*shown != v.FloatValue()) {
            SetSliderValue(v.FloatValue());
        }
    }
    // Outside the comparison because the ball and the text need drawing even when the slider
    // already agrees.
    TurnBall();
}

void SliderSetting::OnValueChanged(float sliderValue) {
    if (!bound) return;
    SettingsManager::SettingsValue& v = Value();
    if (integerValue) {
        // Rounds to the nearest, where a bare cast would cut 1.6 down to 1. Moving from 1.6 to 1.8
        // stays at 2 and writes nothing more.
        int rounded = static_cast<int>(std::lround(sliderValue));
        if (rounded != v.IntValue()) v.SetIntValue(rounded);
    } else if (sliderValue != v.FloatValue()) {
        v.SetFloatValue(sliderValue);
    }
    TurnBall();
}

// ---- the UI elements ----

void SliderSetting::ReportMissing() const {
    // Pull runs at every enable, so without this flag the same error would fill the log. The flag
    // is mutable because const readers report too.
    if (reportedMissing) return;
    reportedMissing = true;
    Log::Error("SliderSetting on '{}' has no slider element", gameObject()->Path());
}

std::optional<float> SliderSetting::SliderValue() const {
    if (Slider* s = mySlider.Get()) return s->Value;
    ReportMissing();
    return std::nullopt;
}

void SliderSetting::SetSliderValue(float value) {
    // Without notifying: showing the stored value is not a change by the player.
    if (Slider* s = mySlider.Get()) s->SetValueWithoutNotify(value);
}

void SliderSetting::ConfigureSlider(float minValue, float maxValue, bool wholeNumbers) {
    Slider* s = mySlider.Get();
    if (!s) {
        ReportMissing();
        return;
    }
    s->MinValue = minValue;
    s->MaxValue = maxValue;
    s->WholeNumbers = wholeNumbers;
}

void SliderSetting::SetLabel(const std::string& text) {
    if (Text* label = autoLabel.Get()) label->SetText(text);
}

void SliderSetting::ListenToSlider() {
    Slider* s = mySlider.Get();
    if (!s) {
        ReportMissing();
        return;
    }
    // An id of 0 means no listener yet. Dropping the old one keeps a repeated call from handling
    // each change twice.
    if (listenerId) s->OnValueChanged.RemoveListener(listenerId);
    // The callback holds a handle, not this, so a slider that outlives the component calls
    // nothing.
    Handle<SliderSetting> self(this);
    listenerId = s->OnValueChanged.AddListener([self](float v) {
        if (SliderSetting* me = self.Get()) me->OnValueChanged(v);
    });
}
