// The menu toggle and slider: what they show, what they write, their ranges and the turning ball.
// Most tests stand in for the UI elements through the controls' element functions, acting as real
// elements do (setting a value fires the change event); the last ones use the real toggle and slider.
#include "StorageTestSupport.h"

#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/Toggle.h"
#include "Storage/SettingsManager.h"
#include "Storage/SettingsToggle.h"
#include "Storage/SliderSetting.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace StorageTest;

namespace {


// Checks SettingsToggle and SliderSetting against a live SettingsManager. TestToggle and
// TestSlider override the element functions, record what the control asks for and send changes
// back through OnValueChanged. The fixture adds the manager first, then Make builds a control on
// an inactive object, binds it and switches it on, at which point it reads its preference. A
// player's change runs the other way: Click or Drag, OnValueChanged, the preference in memory, and
// the file only at SettingsManager::Save.
class TestToggle : public SettingsToggle {
public:
    bool isOn = false;
    // Counts the control's own writes. Click does not add to it, so a test can tell a needless
    // rewrite from a player's change.
    int sets = 0;
    std::string label;
    bool listening = false;

    void Click() { // the player flips it
        isOn = !isOn;
        if (listening) OnValueChanged(isOn);
    }

protected:
    std::optional<bool> ToggleIsOn() const override { return isOn; }
    void SetToggleIsOn(bool on) override {
        ++sets;
        isOn = on;
        // The control's own write comes back to it as a change event, so an update that answered
        // its own event with another write would show up here as endless recursion.
        if (listening) OnValueChanged(on);
    }
    void SetLabel(const std::string& text) override { label = text; }
    void ListenToToggle() override { listening = true; }
};

class TestSlider : public SliderSetting {
public:
    float value = 0;
    int sets = 0;
    // Stays at -1 until ConfigureSlider runs, which none of the bounds tested here use. A Drag
    // before that would land on -1.
    float min = -1, max = -1;
    bool wholeNumbers = false, configured = false, listening = false;
    std::string label;

    void Drag(float to) { // the player moves it; the element keeps to its bounds
        // The clamp comes before the event, so the control only hears values within its bounds:
        // with 50 to 400, a drag to 1000 arrives as 400.
        value = std::clamp(to, min, max);
        if (wholeNumbers) value = std::round(value);
        if (listening) OnValueChanged(value);
    }

protected:
    std::optional<float> SliderValue() const override { return value; }
    void SetSliderValue(float v) override {
        ++sets;
        value = v;
        if (listening) OnValueChanged(v);
    }
    void ConfigureSlider(float lo, float hi, bool whole) override {
        min = lo;
        max = hi;
        wholeNumbers = whole;
        configured = true;
    }
    void SetLabel(const std::string& text) override { label = text; }
    void ListenToSlider() override { listening = true; }
};

class StorageControls : public ::testing::Test {
protected:
    DataFolder folder;
    // Declared after the folder and so destroyed before it: the folder still exists while the
    // scene is torn down.
    Engine engine;

    // The manager has to be in the scene before a control is switched on, because
    // SettingsManager::Get throws without one.
    void SetUp() override { engine.ActiveScene().CreateObject("Settings")->AddComponent<SettingsManager>(); }

    // Configured like a scene file would, then switched on (which creates it).
    template <class T> T* Make(Pref bound, bool withLabel = true, bool integer = false) {
        GameObject* o = engine.ActiveScene().CreateObject("Control");
        // Must come before AddComponent. On an active object the control would start up before its
        // preference, label and number kind were set.
        o->SetActive(false);
        T* c = o->AddComponent<T>();
        c->boundSetting = bound;
        if (withLabel)
            c->autoLabel.Reset(engine.ActiveScene().CreateObject("Label")->AddComponent<Text>());
        // Toggles have no integerValue, so the assignment is only compiled for sliders; for a
        // toggle the argument has no effect.
        if constexpr (std::is_base_of_v<SliderSetting, T>) c->integerValue = integer;
        o->SetActive(true);
        return c;
    }
    static SettingsManager::SettingsValue& ValueOf(Pref p) { return SettingsManager::Get(p); }
};

// ---- toggle ----

TEST_F(StorageControls, ToggleShowsItsPreferenceAndLabel) {
    ValueOf(Pref::VibrationFeedback).SetBoolValue(true);
    TestToggle* t = Make<TestToggle>(Pref::VibrationFeedback);
    EXPECT_TRUE(t->isOn);
    EXPECT_EQ(t->label, "Vibration feedback");
    EXPECT_TRUE(t->listening);

    // The count after creation is the baseline. Two further frames must not add to it, although
    // the control gets the chance to refresh.
    int sets = t->sets;
    engine.RunFrames(2);
    EXPECT_EQ(t->sets, sets) << "a toggle that already shows the value is left alone";
}

TEST_F(StorageControls, ToggleWithoutLabelElementLeavesTheLabel) {
    TestToggle* t = Make<TestToggle>(Pref::InvertX, false);
    EXPECT_EQ(t->label, "");
    // The text can still be asked for; only the write to the missing label is left out.
    EXPECT_EQ(t->LabelText(), "Invert X");
}

TEST_F(StorageControls, ToggleWritesThePlayersChangeIntoMemoryOnly) {
    TestToggle* t = Make<TestToggle>(Pref::InvertY);
    t->Click();
    EXPECT_TRUE(ValueOf(Pref::InvertY).BoolValue());
    // The key is absent from the store and not just from the file, so the change has gone no
    // further than the preference object.
    EXPECT_FALSE(UserData::HasKey("settings.InvertY"));
    SettingsManager::Save(); // the menu closes
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.InvertY"], "True");
}

TEST_F(StorageControls, ToggleShownAgainShowsAChangeMadeElsewhere) {
    TestToggle* t = Make<TestToggle>(Pref::SoundMasterMute);
    engine.RunFrames(1);
    t->gameObject()->SetActive(false);
    ValueOf(Pref::SoundMasterMute).SetBoolValue(true);
    // A control that is switched off does not follow the preference; it catches up when it is
    // switched on again.
    EXPECT_FALSE(t->isOn);
    t->gameObject()->SetActive(true);
    EXPECT_TRUE(t->isOn);
}

TEST_F(StorageControls, ToggleBoundToANumberPreferenceFailsLoudly) {
    LogCapture log;
    // Make has no handler around it, so an exception that escaped would fail the test. The type
    // error has to end up in the log instead.
    Make<TestToggle>(Pref::SensitivityX);
    EXPECT_TRUE(log.ContainsPart("Trying to access Float preference as Bool."));
}

// The real elements: a click on the UI toggle reaches the preference, and the toggle and label show it.
TEST_F(StorageControls, RealToggleAndLabelFollowThePreferenceBothWays) {
    ValueOf(Pref::InvertX).SetBoolValue(true);
    GameObject* o = engine.ActiveScene().CreateObject("Menu");
    o->SetActive(false);
    auto* t = o->AddComponent<SettingsToggle>();
    t->boundSetting = Pref::InvertX;
    auto* toggle = engine.ActiveScene().CreateObject("Toggle")->AddComponent<Toggle>();
    // Starts the element opposite to the preference, without an event, so the later check proves
    // that the control pushed the value.
    toggle->SetIsOnWithoutNotify(false);
    t->myToggle = toggle;
    t->autoLabel = engine.ActiveScene().CreateObject("Label")->AddComponent<Text>();
    o->SetActive(true);
    EXPECT_TRUE(toggle->IsOn);
    EXPECT_EQ(t->autoLabel->GetText(), "Invert X");
    toggle->SetIsOn(false); // the player's click
    EXPECT_FALSE(ValueOf(Pref::InvertX).BoolValue());
}

TEST_F(StorageControls, ToggleWithoutItsElementSaysSoOnce) {
    LogCapture log;
    GameObject* o = engine.ActiveScene().CreateObject("Menu");
    o->SetActive(false);
    o->AddComponent<SettingsToggle>()->boundSetting = Pref::InvertX;
    o->SetActive(true);
    engine.RunFrames(2);
    // Two frames have run as well, so a count of one shows that the error is not repeated per
    // frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("SettingsToggle on 'Menu' has no toggle element"));
}

// ---- slider ----

TEST_F(StorageControls, SliderTakesItsBoundsAndValueFromThePreference) {
    ValueOf(Pref::SensitivityY).SetFloatValue(320);
    TestSlider* s = Make<TestSlider>(Pref::SensitivityY);
    ASSERT_TRUE(s->IsBound());
    EXPECT_TRUE(s->configured);
    EXPECT_EQ(s->min, 50);
    EXPECT_EQ(s->max, 400);
    EXPECT_FALSE(s->wholeNumbers);
    // The bounds must be in place before the value: an element still limited to another range
    // could cut 320 down.
    EXPECT_EQ(s->value, 320);
    EXPECT_EQ(s->label, "Vertical sensitivity");

    TestSlider* volume = Make<TestSlider>(Pref::SoundMasterVolume);
    EXPECT_EQ(volume->min, 0);
    EXPECT_EQ(volume->max, 1);
    EXPECT_EQ(volume->value, 1);
}

TEST_F(StorageControls, SliderSetTo150AndMenuClosedStores150) {
    TestSlider* s = Make<TestSlider>(Pref::SensitivityX);
    s->Drag(150);
    EXPECT_EQ(ValueOf(Pref::SensitivityX).FloatValue(), 150);
    SettingsManager::Save();
    // The float is stored as text and without a decimal part, so it is compared with "150" and not
    // with a number.
    EXPECT_EQ(folder.ReadJson("player-data.json")["settings.SensitivityX"], "150");
}

TEST_F(StorageControls, SliderShownAgainShowsAChangeMadeElsewhere) {
    TestSlider* s = Make<TestSlider>(Pref::SensitivityX);
    s->gameObject()->SetActive(false);
    ValueOf(Pref::SensitivityX).SetFloatValue(75);
    s->gameObject()->SetActive(true);
    EXPECT_EQ(s->value, 75);
}

// Up to three clockwise turns across the range; the slider cannot go past its ends, nor can the ball.
struct SpinCase {
    float Value;
    float Angle;
    friend void PrintTo(const SpinCase& c, std::ostream* os) { *os << "value " << c.Value; }
};

class StorageControlsSpin : public StorageControls, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(StorageControlsSpin, BallTurnsWithTheValue) {
    TestSlider* s = Make<TestSlider>(Pref::SensitivityX);
    // The ball is attached after the control was switched on, so its rotation has to come from the
    // drag.
    s->spinningBall.Reset(engine.ActiveScene().CreateObject("Ball"));
    s->Drag(GetParam().Value);
    EXPECT_FLOAT_EQ(s->SpinAngle(), GetParam().Angle);
    // Compares where the up vector ends, because rotations by 0 and -1080 degrees look the same.
    // SpinAngle is checked separately, as it alone tells the number of turns.
    Vec3 up = s->spinningBall->transform().LocalRotation() * Vectors::Up;
    Vec3 expected = Rotations::AngleAxis(GetParam().Angle, Vectors::Forward) * Vectors::Up;
    EXPECT_NEAR(up.x, expected.x, 1e-4);
    EXPECT_NEAR(up.y, expected.y, 1e-4);
}

// The angle is -1080 times the fraction of the range 50 to 400. For 137.5 that is 87.5 / 350 =
// 0.25, giving -270; for 225 it is 0.5, giving -540. The values 10 and 1000 are clamped to the
// ends first, giving 0 and -1080.
INSTANTIATE_TEST_SUITE_P(Range, StorageControlsSpin,
                         ::testing::Values(SpinCase{50, 0}, SpinCase{400, -1080}, SpinCase{137.5f, -270},
                                           SpinCase{225, -540}, SpinCase{10, 0}, SpinCase{1000, -1080}));

TEST_F(StorageControls, BallFollowsAPreferenceLoadedFromTheStore) {
    ValueOf(Pref::SensitivityX).SetFloatValue(137.5f);
    GameObject* o = engine.ActiveScene().CreateObject("Slider");
    o->SetActive(false);
    auto* s = o->AddComponent<TestSlider>();
    s->boundSetting = Pref::SensitivityX;
    // Here the ball is attached before the control is switched on and nothing is dragged, so the
    // angle must come from the first read of the preference.
    s->spinningBall.Reset(engine.ActiveScene().CreateObject("Ball"));
    o->SetActive(true);
    Vec3 up = s->spinningBall->transform().LocalRotation() * Vectors::Up;
    EXPECT_NEAR(std::abs(up.x), 1, 1e-4) << "a quarter of three turns: the ball lies on its side";
}

TEST_F(StorageControls, SliderCannotBindAPreferenceOfAnotherKind) {
    struct Case {
        Pref Member;
        bool Integer;
        const char* Message;
    };
    for (const Case& c :
         {Case{Pref::InvertX, false, "InvertX is a Bool preference and cannot be bound to a Float slider"},
          Case{Pref::SensitivityX, true,
               "SensitivityX is a Float preference and cannot be bound to an Integer slider"}}) {
        // A new capture per case, so the message of the first case cannot satisfy the second.
        LogCapture log;
        TestSlider* s = Make<TestSlider>(c.Member, true, c.Integer);
        EXPECT_FALSE(s->IsBound());
        EXPECT_FALSE(s->configured);
        EXPECT_FALSE(s->listening);
        EXPECT_TRUE(log.ContainsPart(c.Message)) << c.Message;
        // An event that still arrives at an unbound slider must be ignored: it neither throws nor
        // writes to the element.
        s->OnValueChanged(3);
        EXPECT_EQ(s->sets, 0);
    }
}

TEST_F(StorageControls, RealSliderTakesTheRangeAndWritesThePreference) {
    GameObject* o = engine.ActiveScene().CreateObject("Menu");
    o->SetActive(false);
    auto* s = o->AddComponent<SliderSetting>();
    s->boundSetting = Pref::SensitivityX;
    auto* slider = engine.ActiveScene().CreateObject("Slider")->AddComponent<Slider>();
    s->mySlider = slider;
    o->SetActive(true);
    // The element is compared with the control's own range, so the test holds if the preference's
    // bounds change.
    EXPECT_EQ(slider->MinValue, s->RangeMin());
    EXPECT_EQ(slider->MaxValue, s->RangeMax());
    EXPECT_EQ(slider->Value, ValueOf(Pref::SensitivityX).FloatValue());
    slider->SetValue(150); // the player's drag
    EXPECT_EQ(ValueOf(Pref::SensitivityX).FloatValue(), 150);
}

TEST_F(StorageControls, SliderWithoutItsUiBindingSaysSoOnce) {
    LogCapture log;
    GameObject* o = engine.ActiveScene().CreateObject("Menu");
    o->SetActive(false);
    auto* s = o->AddComponent<SliderSetting>();
    s->boundSetting = Pref::SensitivityX;
    o->SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("SliderSetting on 'Menu' has no slider element"));
    // The preference keeps its default: a missing element must not be read as a value and written
    // back.
    EXPECT_EQ(ValueOf(Pref::SensitivityX).FloatValue(), 200);
}

} // namespace
