// Keyframe curves and colour gradients: evaluation and their scene-file forms.
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Gradient.h"

#include <gtest/gtest.h>

namespace {
// One row of the evaluation table: Evaluate(Time) on Curve must come within 1e-5 of Expected, and
// Name is printed when it doesn't.
struct CurveCase {
    const char* Name;
    AnimationCurve Curve;
    float Time;
    float Expected;
};

// A line from (0, 0) to (2, 1) with a different wrap on each side, so a mix-up of the two modes
// shows. Looped, -0.5 lands on 1.5 and gives 0.75. Ping-ponged, 2.5 is reflected to 1.5, also
// 0.75, while 4.5 is half a second into the next forward run and gives 0.25.
AnimationCurve Looping() {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 1);
    c.PreWrapMode = CurveWrap::Loop;
    c.PostWrapMode = CurveWrap::PingPong;
    return c;
}

TEST(AnimationCurveTest, EvaluatesBetweenAndBeyondKeys) {
    // Used as an out-tangent to make a step: at 0.9 the curve still holds the first key's 3,
    // although the key at 1 has 5. Put through the plain Hermite sum, an infinite slope would not
    // give a finite value.
    const float inf = std::numeric_limits<float>::infinity();
    const CurveCase cases[] = {
        {"empty", AnimationCurve{}, 0.5f, 0},
        {"one key", AnimationCurve{{2, 7, 0, 0}}, -5, 7},
        {"ease start", AnimationCurve::EaseInOut(0, 0, 1, 1), 0, 0},
        {"ease middle", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f}, // 3s^2 - 2s^3
        {"ease end", AnimationCurve::EaseInOut(0, 0, 1, 1), 1, 1},
        {"ease down", AnimationCurve::EaseInOut(0, 1, 1, 0), 0.25f, 0.84375f},
        {"clamped before", AnimationCurve::EaseInOut(0, 0, 1, 1), -3, 0},
        {"clamped after", AnimationCurve::EaseInOut(0, 0, 1, 1), 9, 1},
        {"linear", AnimationCurve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
        {"constant", AnimationCurve::Constant(0, 1, 0.3f), 0.7f, 0.3f},
        // Slope 1 leaving 0 and arriving at 1: the Hermite curve is the straight line.
        {"tangents", AnimationCurve{{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.3f, 0.3f},
        // Steep out-tangent overshoots: h10 * 4 at s = 0.5 is 0.5.
        {"overshoot", AnimationCurve{{0, 0, 0, 4}, {1, 0, 0, 0}}, 0.5f, 0.5f},
        {"three keys", AnimationCurve{{0, 0, 0, 0}, {1, 2, 0, 0}, {2, 0, 0, 0}}, 1.5f, 1.0f},
        {"step", AnimationCurve{{0, 3, 0, inf}, {1, 5, 0, 0}}, 0.9f, 3},
        {"loop before", Looping(), -0.5f, 0.75f},
        {"ping-pong after", Looping(), 2.5f, 0.75f},
        {"ping-pong back", Looping(), 4.5f, 0.25f},
    };
    for (const CurveCase& c : cases)
        EXPECT_NEAR(c.Curve.Evaluate(c.Time), c.Expected, 1e-5f) << c.Name;
}

TEST(AnimationCurveTest, KeysStayInTimeOrder) {
    AnimationCurve c;
    c.AddKey(1, 1);
    c.AddKey(0, 0);
    // AddKey returns the index the key ends up at, not the count: 0.5 goes between the keys at 0
    // and 1, so it gets 1.
    EXPECT_EQ(c.AddKey(0.5f, 3), 1);
    ASSERT_EQ(c.Length(), 3);
    EXPECT_EQ(c.Keys[0].Time, 0);
    EXPECT_EQ(c.Keys[2].Time, 1);
    // Exactly on a key the curve gives that key's value, whatever its neighbours are.
    EXPECT_NEAR(c.Evaluate(0.5f), 3, 1e-6f);
}

TEST(GradientTest, BlendsColourAndAlphaApartAndStepsWhenFixed) {
    // Colour keys run from red at 0 to blue at 1, alpha keys from 1 at 0 to 0 at 0.5. At 0.25 the
    // colour is a quarter of the way and the alpha half of its shorter way, hence 0.75 red, 0.25
    // blue and alpha 0.5.
    Gradient g({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {0, 0.5f}});
    Color mid = g.Evaluate(0.25f);
    EXPECT_NEAR(mid.r, 0.75f, 1e-5f);
    EXPECT_NEAR(mid.b, 0.25f, 1e-5f);
    EXPECT_NEAR(mid.a, 0.5f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.9f).a, 0.0f, 1e-5f); // past the last alpha key
    // Times outside the keys take the nearest end key, for colour and alpha alike.
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));

    g.Mode = GradientMode::Fixed;
    EXPECT_EQ(g.Evaluate(0.25f), Color(0, 0, 1, 0)); // the later key's values
    EXPECT_EQ(g.Evaluate(0.0f), Color(1, 0, 0, 1));

    // With no keys at all the gradient is opaque white rather than black or transparent.
    EXPECT_EQ(Gradient{}.Evaluate(0.4f), Color::White());
    // Keys given out of order are sorted.
    Gradient unsorted({{{0, 1, 0, 1}, 1}, {{1, 0, 0, 1}, 0}}, {});
    EXPECT_EQ(unsorted.Evaluate(0), Color(1, 0, 0, 1));
}

// Runs a JSON value through the same FieldCodec that fields use, with a fixed file and field name
// that the error checks can look for.
struct Parse {
    template <class T> static T Read(const Json& j) {
        T v;
        LoadContext c;
        c.File = "test.json";
        c.Field = "Curve";
        FieldCodec<T>::Read(v, j, c);
        return v;
    }
    // Returns the message of the SceneError that reading raises. An exception of another type is
    // not caught here and fails the calling test.
    template <class T> static std::string Error(const Json& j) {
        try {
            Read<T>(j);
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
};

TEST(CurveFileTest, EveryFormReadsAndWritingRoundTrips) {
    auto keys = Parse::Read<AnimationCurve>(Json::parse("[[0, 0], [1, 2, 0.5, 0.5]]"));
    ASSERT_EQ(keys.Length(), 2);
    EXPECT_EQ(keys.Keys[1].InTangent, 0.5f);
    auto objects = Parse::Read<AnimationCurve>(Json::parse(
        R"({"Keys": [{"Time": 1, "Value": 3}, {"Time": 0, "Value": 1}], "PostWrapMode": "Loop"})"));
    EXPECT_EQ(objects.Keys[0].Value, 1); // sorted
    EXPECT_EQ(objects.PostWrapMode, CurveWrap::Loop);
    auto ease = Parse::Read<AnimationCurve>(Json::parse(R"({"EaseInOut": [0, 1, 2, 0]})"));
    // The four numbers are start time, start value, end time and end value: easing from 1 at 0
    // down to 0 at 2 passes 0.5 halfway.
    EXPECT_NEAR(ease.Evaluate(1), 0.5f, 1e-5f);

    SaveContext save;
    for (const AnimationCurve& c : {keys, objects, ease}) {
        AnimationCurve back = Parse::Read<AnimationCurve>(FieldCodec<AnimationCurve>::Write(c, save));
        ASSERT_EQ(back.Length(), c.Length());
        // The times at -1 and 5 lie outside all three curves, so wrap modes lost in writing would
        // show as well as changed keys or tangents.
        for (float t : {-1.0f, 0.3f, 0.9f, 1.7f, 5.0f})
            EXPECT_FLOAT_EQ(back.Evaluate(t), c.Evaluate(t));
    }

    auto g = Parse::Read<Gradient>(Json::parse(R"([[0, "#ff000080"], [1, [0, 0, 1, 1]]])"));
    // In the short form the alpha comes from the colour itself: hex 80 is 128 of 255.
    EXPECT_NEAR(g.Evaluate(0).a, 128 / 255.0f, 1e-5f);
    auto g2 = Parse::Read<Gradient>(
        Json::parse(R"({"ColorKeys": [[0, "#00ff00"]], "AlphaKeys": [[0, 1], [1, 0]], "Mode": "Fixed"})"));
    EXPECT_EQ(g2.Mode, GradientMode::Fixed);
    Gradient g3 = Parse::Read<Gradient>(FieldCodec<Gradient>::Write(g2, save));
    // The middle sample depends on the mode: Fixed takes the later alpha key's 0 at 0.5, where
    // Blend would give 0.5.
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(g3.Evaluate(t), g2.Evaluate(t));
}

TEST(CurveFileTest, BrokenFormsNameTheField) {
    struct Case {
        const char* Json;
        const char* Part;
    } cases[] = {
        {R"("ease")", "expected a curve"},
        {R"([[0]])", "a key is [time, value]"},
        {R"([[0, 1], {"Time": 1, "Valu": 2}])", "Curve[1]"},
        {R"({"Keys": [], "PreWrapMode": "Bounce"})", "Clamp, Loop or PingPong"},
        {R"({"EaseInOut": [0, 1]})", "[t0, v0, t1, v1]"},
    };
    // A message has to name the file as well as the faulty part. For a bad key that includes its
    // index, so the misspelt "Valu" in the second key is reported at Curve[1].
    for (auto& c : cases) {
        std::string e = Parse::Error<AnimationCurve>(Json::parse(c.Json));
        EXPECT_NE(e.find("test.json"), std::string::npos) << c.Json;
        EXPECT_NE(e.find(c.Part), std::string::npos) << c.Json << " gave: " << e;
    }
    EXPECT_NE(Parse::Error<Gradient>(Json::parse(R"({"ColorKeys": [[0, "red"]]})")).find("colour"),
              std::string::npos);
    EXPECT_NE(Parse::Error<Gradient>(Json::parse(R"({"Mode": "Smooth"})")).find("Blend or Fixed"),
              std::string::npos);
}
} // namespace
