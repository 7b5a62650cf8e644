// The render, UI, audio and animation components in scene files: every field reads, writes back
// the same, and broken values name the file, object and field. The demo scene loads and shows
// what it should.
#include "DemoScene.h"
#include "Platform/ComponentRegistry.h"

#include "Platform/Animator.h"
#include "Platform/Assets.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Light.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Gradient.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/Toggle.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// Curves and gradients live in game components; this one stands in for them.
struct Fader : Component {
    AnimationCurve Curve;
    Gradient Colors;
    std::vector<AudioClipRef> Clips;
    // The strings are the keys used in the scene text, and error messages quote them too, as in
    // 'Curve[0]'. Renaming one means changing the scene text and the expected messages below.
    static void Fields(FieldList<Fader>& f) {
        f.Add("Curve", &Fader::Curve).Add("Colors", &Fader::Colors).Add("Clips", &Fader::Clips);
    }
};
// Lets the scene text below create this component by writing "Fader" as its type.
KR_COMPONENT(Fader);

// Check() compares the loaded scene with literal numbers taken from this text, so change the two
// together. References to other objects, such as "Player/Body", are full paths from the scene
// root.
const char* sceneText = R"({
  "name": "fields", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -6], "components": [
      {"type": "Camera", "FieldOfView": 50, "ClearColor": "#102030", "ClearFlags": "DepthOnly", "Depth": 2}]},
    {"name": "Sun", "rotation": [50, 30, 0], "components": [
      {"type": "Light", "Intensity": 1.2, "Shadows": "Hard", "Ambient": [0.2, 0.2, 0.3]}]},
    {"name": "Crate", "components": [
      {"type": "MeshRenderer", "Mesh": "box", "CastShadows": false,
       "Material": {"Shader": "Lit", "Color": "#c04020", "Texture": "checker", "TextureScale": [2, 2],
                    "TextureScroll": [0.5, -0.25], "NormalMap": "brick-normal",
                    "Colors": {"_TintColor": [1, 1, 1, 0.5]}, "Floats": {"_Glow": 3}}}]},
    {"name": "Path", "components": [
      {"type": "LineRenderer", "Positions": [[0, 0, 0], [1, 1, 1]], "StartWidth": 0.3, "TextureMode": "Tile",
       "Material": {"Shader": "Unlit/Transparent"}}]},
    {"name": "Ball", "components": [
      {"type": "TrailRenderer", "Time": 0.7, "MaxPoints": 64, "StartColor": "#ffff00"},
      {"type": "AudioSource", "Clip": "kick1", "Volume": 0.6, "SpatialBlend": 1, "MixerGroup": "Effects",
       "PlayOnAwake": false},
      {"type": "Fader", "Curve": {"EaseInOut": [0, 0, 1, 1]}, "Colors": [[0, "#ff0000"], [1, "#0000ff"]],
       "Clips": ["kick1", "kick2"]}]},
    {"name": "Price", "components": [{"type": "TextMesh", "Text": "250", "Anchor": "UpperLeft", "CharacterSize": 0.5}]},
    {"name": "Player", "components": [
      {"type": "Animator", "Poses": [{"Trigger": "Kick", "Target": "Player/Body", "Rotation": [25, 0, 0]}]}],
     "children": [{"name": "Body"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "ReferenceResolution": [1280, 720], "SortOrder": 3}],
     "children": [
      {"name": "Clock", "components": [
        {"type": "RectTransform", "AnchorMin": [1, 1], "AnchorMax": [1, 1], "Pivot": [1, 1], "SizeDelta": [64, 64]},
        {"type": "Image", "Sprite": "circle", "Type": "Filled", "FillMethod": "Radial360", "FillOrigin": 2,
         "FillAmount": 0.25}]},
      {"name": "Title", "components": [
        {"type": "RectTransform", "AnchorMin": [0, 1], "AnchorMax": [1, 1], "SizeDelta": [0, 80]},
        {"type": "Text", "Text": "Stage 1", "FontSize": 40, "Alignment": "UpperCenter", "Style": "Bold",
         "OutlineWidth": 2, "OutlineColor": "#000000"}]},
      {"name": "Play", "components": [
        {"type": "RectTransform"}, {"type": "Image", "Color": "#3060c0"},
        {"type": "Button", "TargetGraphic": "Canvas/Play", "PressedTint": [0.5, 0.5, 0.5, 1]}]},
      {"name": "Volume", "components": [
        {"type": "RectTransform"}, {"type": "Slider", "MaxValue": 10, "Value": 4, "WholeNumbers": true,
                                     "FillRect": "Canvas/Volume/Fill"}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Sound", "components": [
        {"type": "RectTransform"}, {"type": "Toggle", "IsOn": false, "Checkmark": "Canvas/Sound/Mark"}],
       "children": [{"name": "Mark", "components": [{"type": "Image"}]}]}
    ]}
  ]})";

class SceneFields : public ::testing::Test {
protected:
    // The data folder is needed before any scene loads, since the text names sounds and models
    // that are looked up there.
    void SetUp() override { Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data"); }
    // The assets are shared by the whole process and not owned by an engine, so they are dropped
    // here to keep one test's loads out of the next.
    void TearDown() override { Assets::Clear(); }
    // Gives null both when the path leads nowhere and when the object lacks the component, so a
    // null result does not tell which of the two is missing.
    template <class T> T* Get(Engine& e, const char* path) {
        GameObject* o = e.ActiveScene().Find(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Run on the scene as first loaded and again on the one written out and read back. A failed
    // ASSERT here leaves only this function, not the test that called it, so the caller has to ask
    // HasFailure() itself.
    void Check(Engine& e) {
        auto* cam = Get<Camera>(e, "Main Camera");
        ASSERT_TRUE(cam);
        EXPECT_EQ(cam->FieldOfView, 50);
        EXPECT_EQ(cam->ClearFlags, CameraClear::DepthOnly);
        // Green is the second pair of digits in "#102030", so 0x20, which is 32 / 255 or about
        // 0.125.
        EXPECT_NEAR(cam->ClearColor.g, 0x20 / 255.0f, 1e-6f);
        EXPECT_EQ(Camera::Main(), cam);
        EXPECT_EQ(Get<Light>(e, "Sun")->ShadowType, LightShadows::Hard);
        auto* crate = Get<MeshRenderer>(e, "Crate");
        // Compares pointers: the name must resolve to the one shared mesh, not to a copy that
        // looks the same.
        EXPECT_EQ(crate->SharedMesh(), Mesh::Primitive("box"));
        EXPECT_FALSE(crate->CastShadows);
        const Material& m = *crate->SharedMaterial();
        EXPECT_NEAR(m.Color().r, 0xc0 / 255.0f, 1e-6f);
        EXPECT_EQ(m.MainTexture(), "checker");
        // "TextureScale" and "TextureScroll" in the text carry no texture name; they end up under
        // the main texture's key.
        EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(2, 2));
        EXPECT_EQ(m.GetTextureScroll("_MainTex"), Vec2(0.5f, -0.25f));
        EXPECT_EQ(m.NormalMap(), "brick-normal");
        // Alpha is the fourth number of the list. 0.5 has an exact float value, so plain equality
        // is fine here.
        EXPECT_EQ(m.GetColor("_TintColor").a, 0.5f);
        EXPECT_EQ(m.GetFloat("_Glow"), 3);
        auto* path = Get<LineRenderer>(e, "Path");
        EXPECT_EQ(path->PositionCount(), 2);
        EXPECT_EQ(path->TextureMode, LineTextureMode::Tile);
        // Nothing in the text marks this material as transparent except its shader name.
        EXPECT_TRUE(path->SharedMaterial()->IsTransparent());
        EXPECT_EQ(Get<TrailRenderer>(e, "Ball")->MaxPoints, 64);
        auto* audio = Get<AudioSource>(e, "Ball");
        // Must stop here if the clip is missing, since the next line reads through it.
        ASSERT_TRUE(audio->Clip);
        EXPECT_EQ(audio->Clip->Name, "kick1");
        EXPECT_EQ(audio->MixerGroup, "Effects");
        auto* fader = Get<Fader>(e, "Ball");
        // The curve eases from (0, 0) to (1, 1) and is symmetric, so its midpoint is 0.5 whatever
        // the exact easing.
        EXPECT_NEAR(fader->Curve.Evaluate(0.5f), 0.5f, 1e-5f);
        // Halfway from pure red to pure blue, blue has risen from 0 to 0.5.
        EXPECT_NEAR(fader->Colors.Evaluate(0.5f).b, 0.5f, 1e-5f);
        ASSERT_EQ(fader->Clips.size(), 2u);
        EXPECT_EQ(fader->Clips[1]->Name, "kick2");
        EXPECT_EQ(Get<TextMesh>(e, "Price")->GetText(), "250");
        EXPECT_EQ(Get<TextMesh>(e, "Price")->Anchor, TextAnchor::UpperLeft);
        auto* anim = Get<Animator>(e, "Player");
        ASSERT_EQ(anim->Poses.size(), 1u);
        // The path in the text has become a link to the object itself, so it is compared by
        // pointer.
        EXPECT_EQ(anim->Poses[0].Target.Get(), e.ActiveScene().Find("Player/Body"));

        EXPECT_EQ(Get<Canvas>(e, "Canvas")->SortOrder, 3);
        auto* clock = Get<Image>(e, "Canvas/Clock");
        EXPECT_EQ(clock->Method, FillMethod::Radial360);
        EXPECT_FLOAT_EQ(clock->Fill(), 0.25f);
        EXPECT_EQ(clock->FillOrigin, 2);
        auto* title = Get<Text>(e, "Canvas/Title");
        EXPECT_EQ(title->GetText(), "Stage 1");
        EXPECT_EQ(title->Style, FontStyle::Bold);
        EXPECT_EQ(title->Alignment, TextAnchor::UpperCenter);
        // The text gives only the object's path; the button finds the graphic on that object, here
        // its own image.
        EXPECT_EQ(Get<Button>(e, "Canvas/Play")->Target(), Get<Image>(e, "Canvas/Play"));
        auto* slider = Get<Slider>(e, "Canvas/Volume");
        // The fill is a child written after the slider that names it, so the link can only be
        // resolved once the child exists.
        EXPECT_EQ(slider->FillRect.Get(), Get<RectTransform>(e, "Canvas/Volume/Fill"));
        // The value 4 on a range from 0 to 10 is 0.4.
        EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.4f);
        auto* toggle = Get<Toggle>(e, "Canvas/Sound");
        EXPECT_FALSE(toggle->IsOn);
        EXPECT_EQ(toggle->Checkmark.Get(), Get<Image>(e, "Canvas/Sound/Mark"));
    }
};

TEST_F(SceneFields, EveryFieldReadsAndTheWrittenSceneReadsTheSame) {
    Json written;
    {
        // This engine lives only inside the block, so the second one starts without it and
        // everything Check() finds there must come from the written text.
        Engine engine;
        SceneLoader::LoadJson(engine.ActiveScene(), Json::parse(sceneText), "fields.json");
        // One step runs before the scene is checked and written, so the fields also have to
        // survive a running frame unchanged. The second scene is checked straight after loading,
        // with no step.
        engine.Step(1.0f / 60);
        Check(engine);
        // If the first load is already wrong, writing it out would only repeat the same failures.
        if (HasFailure()) return;
        written = SceneLoader::Write(engine.ActiveScene());
    }
    Engine again;
    SceneLoader::LoadJson(again.ActiveScene(), written, "written.json");
    Check(again);
}

TEST_F(SceneFields, BrokenValuesNameFileObjectAndField) {
    struct Case {
        // Placed as it stands between the brackets of a component list, so one entry may hold two
        // components separated by a comma. The animator cases use this to put a model on the same
        // object.
        const char* Component;
        // A part of the message, not all of it. List positions count from 0: in the case with two
        // "Kick" clips the first entry names no clip and passes, so the error points at
        // 'Clips[1].Clip'.
        const char* Expected;
    } cases[] = {
        {R"({"type": "MeshRenderer", "Mesh": "teapot"})", "field 'Mesh': unknown mesh 'teapot'"},
        {R"({"type": "MeshRenderer", "Material": {"Colour": "#fff"}})", "field 'Material.Colour'"},
        {R"({"type": "MeshRenderer", "Material": "stone"})", "expected a material"},
        {R"({"type": "AudioSource", "Clip": "no-such-sound"})", "no-such-sound.wav"},
        {R"({"type": "AudioSource", "Clip": "../../etc/passwd"})", "bad sound name"},
        {R"({"type": "Text", "Alignment": "Middle"})", "field 'Alignment': expected one of UpperLeft"},
        {R"({"type": "Camera", "ClearFlags": "Skybox"})", "field 'ClearFlags'"},
        {R"({"type": "Image", "FillAmount": "half"})", "field 'FillAmount': expected a number"},
        {R"({"type": "Fader", "Curve": [[0, 1, 2]]})", "field 'Curve[0]'"},
        {R"({"type": "Animator", "Poses": [{"Trigger": "Kick", "Target": "Nobody"}]})", "no object 'Nobody'"},
        {R"({"type": "MeshRenderer", "Model": "no-such-model"})",
         "field 'Model': missing model 'no-such-model'"},
        {R"({"type": "MeshRenderer", "Model": "../scenes/range"})", "field 'Model': bad model name"},
        {R"({"type": "MeshRenderer", "Model": {"File": "crate", "Materials": {"Gold": {"Color": "#fff"}}}})",
         "field 'Model.Materials.Gold': model 'crate' has no material 'Gold'"},
        {R"({"type": "MeshRenderer", "Model": {"File": "crate", "Materials": {"Planks": {"Shine": 1}}}})",
         "field 'Model.Materials.Planks.Shine'"},
        {R"({"type": "Animator", "IdleClip": "Idle"})", "field 'Clips': no skinned model"},
        {R"({"type": "MeshRenderer", "Model": "crate"}, {"type": "Animator", "IdleClip": "Idle"})",
         "no skinned model"},
        {R"({"type": "MeshRenderer", "Model": "kicker"}, {"type": "Animator", "Clips": [{"Trigger": "Kick"},
             {"Trigger": "Kick", "Clip": "Kik"}]})",
         "field 'Clips[1].Clip': model 'kicker' has no clip 'Kik'"},
        {R"({"type": "MeshRenderer", "Model": "kicker"}, {"type": "Animator", "AimClip": "Lean"})",
         "field 'AimClip': model 'kicker' has no clip 'Lean'"},
        {R"({"type": "MeshRenderer", "Model": "kicker"}, {"type": "Animator", "AimJoint": "Tail"})",
         "field 'AimJoint': model 'kicker' has no joint 'Tail'"},
    };
    for (auto& c : cases) {
        // A new engine for each case, so that objects left by a load that stopped halfway cannot
        // affect the next.
        Engine engine;
        std::string text =
            std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.Component + "]}]}";
        try {
            SceneLoader::LoadJson(engine.ActiveScene(), Json::parse(text), "broken.json");
            // Reached only if the broken text loaded without an error. It records a failure but
            // does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.Component;
        } catch (const SceneError& e) {
            std::string msg = e.what();
            // Each message has to say where the fault is, by file and object, and what it is. The
            // two parts are checked separately, and the full message is printed if either is
            // missing.
            EXPECT_NE(msg.find("broken.json: object 'Thing'"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.Expected), std::string::npos) << msg;
        }
    }
}

TEST_F(SceneFields, DemoSceneHasItsRoomUiAndCamera) {
    Engine engine;
    // Set before the scene loads and runs; the bounds at the end of this test are worked out from
    // this 640 by 360 screen.
    engine.GetInput().SetScreenSize(640, 360);
    DemoScene::Load(engine.ActiveScene(), fs::path(KICKRANGE_SOURCE_DIR) / "data");
    engine.RunFrames(2);
    Camera* cam = Camera::Main();
    ASSERT_TRUE(cam);
    ASSERT_TRUE(Light::Main());
    // Besides existing, each of these must lie in the camera's view, so moving the camera or the
    // props in the demo scene can fail this test.
    for (const char* name : {"Room/Floor", "Room/BackWall", "Crates/RedCrate", "Ball"}) {
        GameObject* o = engine.ActiveScene().Find(name);
        ASSERT_TRUE(o) << name;
        auto* r = o->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r) << name;
        EXPECT_TRUE(r->IsVisibleFrom(*cam)) << name;
    }
    auto* title = Get<Text>(engine, "Canvas/Panel/Title");
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->GetText().empty());
    // The title must fit between the left and right edges. Y grows upwards and r.Y is the lower
    // edge, so a value above 180, half of 360, puts the whole title in the upper half.
    ScreenRect r = title->Rect()->GetScreenRect();
    EXPECT_GE(r.X, 0);
    EXPECT_LE(r.X + r.Width, 640);
    EXPECT_GT(r.Y, 180); // upper half
    ASSERT_TRUE(Get<Button>(engine, "Canvas/KickButton"));
}
} // namespace
