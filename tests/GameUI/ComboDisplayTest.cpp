// The combo meter: the label when a combo steps up or breaks, its pop and fade, the bar towards the
// next step and its colour, and showing the meter only in stages that count combos.
#include "GameUI/ComboDisplay.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
using Reading = ComboDisplay::Reading;

// Loads the shipped combo-meter template instead of building a meter by hand, so its label, slider
// and gradient are tested along with the code. Except for the visibility case, the tests call Show
// themselves with a reading and a time step and run no engine frames.
class UIComboDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        Json doc = {
            {"name", "test"},
            {"objects", Json::array({{{"name", "HUD"},
                                      {"components", Json::array({{{"type", "Canvas"}}})},
                                      {"children", Json::array({{{"template", "ui/combo-meter"}}})}}})}};
        SceneLoader::LoadJson(engine.ActiveScene(), doc, "test");
        meter = engine.ActiveScene().Find("HUD/ComboMeter")->GetComponent<ComboDisplay>();
        original = meter->comboLabel->Color;
    }
    void TearDown() override { Assets::Clear(); }
    // Takes count before target, while Reading holds target before count, so the two change places
    // on the way in.
    static Reading At(int multiplier, int lastHits = 0, int count = 0, int target = 5, float fade = 1) {
        return {multiplier, lastHits, target, count, fade};
    }
    float LabelScale() const { return meter->comboLabel->transform()->LocalScale().x; }

    Engine engine;
    ComboDisplay* meter = nullptr;
    Color original;
};

TEST_F(UIComboDisplay, AStepUpPopsTheNewMultiplierUpAndItSettles) {
    meter->Show(At(2), 0.1f);
    EXPECT_EQ(meter->comboLabel->GetText(), "COMBO\n2x");
    // One step adds 0.45 to the label's scale. The next call leaves nine tenths of that, 0.405,
    // and 200 more leave nothing measurable.
    EXPECT_FLOAT_EQ(LabelScale(), 1.45f);
    EXPECT_EQ(meter->comboLabel->Color, original.WithAlpha(1));
    meter->Show(At(2), 0.1f);
    EXPECT_FLOAT_EQ(LabelScale(), 1.405f) << "the excess shrinks by a tenth a frame";
    for (int i = 0; i < 200; ++i)
        meter->Show(At(2), 0.1f);
    EXPECT_NEAR(LabelScale(), 1, 1e-4f);
    EXPECT_FLOAT_EQ(meter->comboLabel->Color.a, 1) << "a running combo stays";

    meter->Show(At(4), 0.1f); // a jump of two steps at once
    EXPECT_EQ(meter->comboLabel->GetText(), "COMBO\n4x");
    // Two steps add 2 x 0.45 to a label that had settled back to 1.
    EXPECT_FLOAT_EQ(LabelScale(), 1.9f);
}

TEST_F(UIComboDisplay, ABrokenComboShowsItsHitsInRedFadingOverTwoSeconds) {
    meter->Show(At(3), 0.1f);
    // A multiplier back at 1 after a 3 means the combo broke, and the label turns to the last
    // combo's 7 hits. The fade starts within the same call: 1 - 0.5 / 2 = 0.75. Repeating the
    // reading carries the fade on and does not restart it.
    meter->Show(At(1, 7), 0.5f);
    EXPECT_EQ(meter->comboLabel->GetText(), "7\nhits");
    EXPECT_EQ(meter->comboLabel->Color, Color(1, 0, 0, 0.75f));
    meter->Show(At(1, 7), 0.5f);
    meter->Show(At(1, 7), 0.5f);
    EXPECT_FLOAT_EQ(meter->comboLabel->Color.a, 0.25f);
    meter->Show(At(1, 7), 0.5f);
    meter->Show(At(1, 7), 0.5f);
    // By now 2.5 s have passed; the alpha stops at 0 and does not go negative.
    EXPECT_FLOAT_EQ(meter->comboLabel->Color.a, 0);
    EXPECT_EQ(meter->comboLabel->GetText(), "7\nhits");
    // The next combo starts afresh.
    meter->Show(At(2), 0.1f);
    EXPECT_EQ(meter->comboLabel->GetText(), "COMBO\n2x");
    EXPECT_EQ(meter->comboLabel->Color, original.WithAlpha(1));
}

TEST_F(UIComboDisplay, TheBarRunsTowardsTheNextStepAndColoursWithTheTimeLeft) {
    // The bar ends at target - 1, so 9 hits towards a target of 10 already fill it. The colour is
    // read at 1 - fade: with 0.4 of the time left, the gradient is read at 0.6.
    struct Case {
        Reading R;
        float Max, Value;
        Color Fill;
    } cases[] = {
        {At(1, 0, 3, 5, 1), 4, 3, meter->fillGradient.Evaluate(0)},
        {At(2, 0, 9, 10, 0.4f), 9, 9, meter->fillGradient.Evaluate(0.6f)},
        {At(6, 0, 40, 100, 0), 99, 40, meter->fillGradient.Evaluate(1)},
    };
    for (auto& c : cases) {
        meter->Show(c.R, 0.1f);
        EXPECT_FLOAT_EQ(meter->comboSlider->MinValue, 0);
        EXPECT_FLOAT_EQ(meter->comboSlider->MaxValue, c.Max);
        EXPECT_FLOAT_EQ(meter->comboSlider->Value, c.Value);
        EXPECT_EQ(meter->sliderFill->Color, c.Fill);
    }
    // The shipped gradient: green on a fresh hit, red as the combo runs out.
    EXPECT_GT(meter->fillGradient.Evaluate(0).g, 0.9f);
    EXPECT_GT(meter->fillGradient.Evaluate(1).r, 0.9f);
    EXPECT_LT(meter->fillGradient.Evaluate(1).g, 0.3f);
}

TEST_F(UIComboDisplay, ShowsOnlyInStagesThatCountCombos) {
    DynamicUI* panel = meter->Panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->IsHidden());
    meter->ApplyComboMode(ComboMode::On);
    EXPECT_TRUE(panel->IsShowing());
    engine.RunFrames(30);
    EXPECT_TRUE(panel->IsShown());
    meter->ApplyComboMode(ComboMode::FailSafe);
    // FailSafe counts combos as On does, so a panel already shown stays shown and starts no new
    // animation.
    EXPECT_TRUE(panel->IsShown());
    meter->ApplyComboMode(ComboMode::Off);
    EXPECT_TRUE(panel->IsHiding());
    engine.RunFrames(30);
    EXPECT_TRUE(panel->IsHidden());
    EXPECT_TRUE(meter->gameObject()->ActiveSelf()) << "the meter's root stays, only its panel goes";
}
} // namespace
