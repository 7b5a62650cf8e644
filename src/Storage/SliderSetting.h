#pragma once
// A menu slider bound to one number preference (a float one, or with integerValue a whole-number
// one): its bounds are the preference's range, it shows the value whenever it is enabled, writes the
// player's changes into the preference at once, and turns a ball up to three clockwise turns across
// the range.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"
#include "Storage/SettingsManager.h"

#include <optional>
#include <string>
#include <vector>

class SliderSetting : public Component {
public:
    Pref boundSetting = Pref::Uninitialized;
    // The text element that shows the preference's display name; optional.
    Handle<Text> autoLabel;
    // The slider element; only the functions under "the UI elements" below touch it.
    Handle<Slider> mySlider;
    // Bound to an Integer preference (whole numbers only), else to a Float one.
    bool integerValue = false;
    // Turned about the screen's normal with the value; optional.
    Handle<GameObject> spinningBall;
    // Shows the value beside the bar; optional. A whole-number slider with valueNames shows the
    // name of its value ("Medium"); otherwise the value times valueScale, rounded, then valueSuffix
    // ("200", "80 %").
    Handle<Text> valueLabel;
    std::vector<std::string> valueNames;
    float valueScale = 1;
    std::string valueSuffix;

    static void Fields(FieldList<SliderSetting>& f);

    SettingsManager::SettingsValue& Value() const;
    std::string LabelText() const;
    // Whether the preference has the descriptor this slider needs (known after Awake).
    bool IsBound() const { return bound; }
    float RangeMin() const { return rangeMin; }
    float RangeMax() const { return rangeMax; }
    // The preference's value as the slider shows it.
    float CurrentValue() const;
    // The ball's angle for the current value: 0 at the minimum, -1080 degrees at the maximum.
    float SpinAngle() const;
    // What valueLabel shows for the current value.
    std::string ValueText() const;

    // Pull: the slider follows the preference when they differ, then the ball turns.
    void Pull();
    // Push, from the slider's value-changed event: the preference follows, then the ball turns.
    void OnValueChanged(float sliderValue);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

protected:
    // ---- the UI elements ----
    // The slider's value; nothing when there is no slider to read.
    virtual std::optional<float> SliderValue() const;
    virtual void SetSliderValue(float value);
    virtual void ConfigureSlider(float minValue, float maxValue, bool wholeNumbers);
    virtual void SetLabel(const std::string& text);
    // Makes the slider's value changes call OnValueChanged.
    virtual void ListenToSlider();

private:
    void TurnBall(); // and shows the value
    void ReportMissing() const;

    bool bound = false;
    float rangeMin = 0;
    float rangeMax = 1;
    mutable bool reportedMissing = false;
    int listenerId = 0;
};
