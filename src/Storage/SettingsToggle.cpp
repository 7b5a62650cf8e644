#include "Storage/SettingsToggle.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"

KR_COMPONENT(SettingsToggle);

void SettingsToggle::Fields(FieldList<SettingsToggle>& f) {
    // The element references join this table together with the UI toggle and text elements (their
    // reference codec needs the scene loader's template lookup, which this build does not link).
    f.Enum("boundSetting", &SettingsToggle::boundSetting, PrefNames());
}

SettingsManager::SettingsValue& SettingsToggle::Value() const {
    return SettingsManager::Get(boundSetting);
}

std::string SettingsToggle::LabelText() const {
    return Value().Description.UIName;
}

void SettingsToggle::Awake() {
    Value(); // a scene with settings controls needs its manager; fail here, where the scene is named
    if (autoLabel) SetLabel(LabelText());
    ListenToToggle();
    Pull();
}

void SettingsToggle::OnEnable() {
    Pull();
}

void SettingsToggle::Start() {
    Pull();
}

void SettingsToggle::Pull() {
    const bool value = Value().BoolValue();
    if (auto shown = ToggleIsOn(); shown && *shown != value) SetToggleIsOn(value);
}

void SettingsToggle::OnValueChanged(bool isOn) {
    SettingsManager::SettingsValue& v = Value();
    if (v.BoolValue() != isOn) v.SetBoolValue(isOn);
}

// ---- the UI elements ----
// The platform UI has no toggle or text element yet. Until it does, a control that names elements
// says so once instead of pretending to show anything.

void SettingsToggle::ReportUnconnected() const {
    if (reportedUnconnected) return;
    reportedUnconnected = true;
    if (!myToggle)
        Log::Error("SettingsToggle on '{}' has no toggle element", gameObject()->Path());
    else
        Log::Error("SettingsToggle on '{}': its toggle and label elements cannot be shown yet, the UI toggle "
                   "binding is not connected",
                   gameObject()->Path());
}

std::optional<bool> SettingsToggle::ToggleIsOn() const {
    ReportUnconnected();
    return std::nullopt;
}

void SettingsToggle::SetToggleIsOn(bool) {
    ReportUnconnected();
}
void SettingsToggle::SetLabel(const std::string&) {
    ReportUnconnected();
}
void SettingsToggle::ListenToToggle() {
    ReportUnconnected();
}
