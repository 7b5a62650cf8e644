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
    // The element references join this table together with the UI slider and text elements (their
    // reference codec needs the scene loader's template lookup, which this build does not link).
    f.Enum("boundSetting", &SliderSetting::boundSetting, PrefNames())
        .Add("integerValue", &SliderSetting::integerValue);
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
        Log::Error("SliderSetting on '{}': {} is a {} preference and cannot be bound to a{} slider",
                   gameObject()->Path(), PrefName(boundSetting), PrefTypeName(d.PrefType),
                   integerValue ? "n Integer" : " Float");
        return;
    }
    if (autoLabel) SetLabel(d.UIName);
    ConfigureSlider(rangeMin, rangeMax, integerValue);
    ListenToSlider();
    Pull();
}

void SliderSetting::OnEnable() {
    Pull();
}

void SliderSetting::Start() {
    Pull();
}

float SliderSetting::CurrentValue() const {
    return integerValue ? static_cast<float>(Value().IntValue()) : Value().FloatValue();
}

float SliderSetting::SpinAngle() const {
    if (!bound || rangeMax <= rangeMin) return 0;
    // The slider cannot show a value outside its range, so neither does the ball.
    float v = std::clamp(CurrentValue(), rangeMin, rangeMax);
    return -FullTurnsAcrossRange * 360.0f * (v - rangeMin) / (rangeMax - rangeMin);
}

void SliderSetting::TurnBall() {
    if (spinningBall)
        spinningBall->transform().SetLocalRotation(Rotations::AngleAxis(SpinAngle(), Vectors::Forward));
}

void SliderSetting::Pull() {
    if (!bound) return;
    SettingsManager::SettingsValue& v = Value();
    if (auto shown = SliderValue()) {
        if (integerValue) {
            if (std::lround(*shown) != v.IntValue()) SetSliderValue(static_cast<float>(v.IntValue()));
        } else if (*shown != v.FloatValue()) {
            SetSliderValue(v.FloatValue());
        }
    }
    TurnBall();
}

void SliderSetting::OnValueChanged(float sliderValue) {
    if (!bound) return;
    SettingsManager::SettingsValue& v = Value();
    if (integerValue) {
        int rounded = static_cast<int>(std::lround(sliderValue));
        if (rounded != v.IntValue()) v.SetIntValue(rounded);
    } else if (sliderValue != v.FloatValue()) {
        v.SetFloatValue(sliderValue);
    }
    TurnBall();
}

// ---- the UI elements ----
// The platform UI has no slider or text element yet. Until it does, a control that names elements
// says so once instead of pretending to show anything.

void SliderSetting::ReportUnconnected() const {
    if (reportedUnconnected) return;
    reportedUnconnected = true;
    if (!mySlider)
        Log::Error("SliderSetting on '{}' has no slider element", gameObject()->Path());
    else
        Log::Error("SliderSetting on '{}': its slider and label elements cannot be shown yet, the UI slider "
                   "binding is not connected",
                   gameObject()->Path());
}

std::optional<float> SliderSetting::SliderValue() const {
    ReportUnconnected();
    return std::nullopt;
}

void SliderSetting::SetSliderValue(float) {
    ReportUnconnected();
}
void SliderSetting::ConfigureSlider(float, float, bool) {
    ReportUnconnected();
}
void SliderSetting::SetLabel(const std::string&) {
    ReportUnconnected();
}
void SliderSetting::ListenToSlider() {
    ReportUnconnected();
}
