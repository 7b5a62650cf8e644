// The look as the desktop renderer draws it, offscreen: a model in its scene's material colour, a
// skinned figure in its pose, the sky, distance fog and particles.
#include "HiddenDisplay.h"
#include "HiddenWindow.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Mesh.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Light.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int W = 320, H = 240;

struct Rgb {
    float r, g, b;
};

class ModelPicture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto fe = OpenHiddenWindow(W, H, why);
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        Scene& s = engine.ActiveScene();
        camera = s.CreateObject("Camera")->AddComponent<Camera>();
        camera->ClearColor = Color::Black();
        camera->transform()->SetPosition({0, 1, -4});
        camera->transform()->LookAt({0, 1, 0});
        GameObject* sun = s.CreateObject("Sun");
        light = sun->AddComponent<Light>();
        light->ShadowType = LightShadows::None;
        sun->transform().LookAt(Vec3{0.3f, -1, 0.6f});
    }
    // The last frame's pixels, read from a screenshot.
    void Picture() {
        engine.Step(1.0f / 60.0f);
        fs::path png = fs::temp_directory_path() / ("kr-model-" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(SaveScreenshot(png.string()));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        fs::remove(png);
        ASSERT_TRUE(data && w == W && h == H);
        pixels.assign(data, data + W * H * 3);
        stbi_image_free(data);
    }
    // Average colour of a 5x5 patch around where a world point shows.
    Rgb AtPoint(const Vec3& world) const {
        Vec3 p = camera->WorldToScreenPoint(world);
        EXPECT_TRUE(p.z > 0 && p.x > 3 && p.y > 3 && p.x < W - 3 && p.y < H - 3) << p.x << "," << p.y;
        return At(std::clamp(static_cast<int>(p.x), 3, W - 4),
                  std::clamp(H - 1 - static_cast<int>(p.y), 3, H - 4));
    }
    // Average colour of a 5x5 patch around a pixel (x from the left, y from the top).
    Rgb At(int x, int y) const {
        Rgb c{0, 0, 0};
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                size_t i = (static_cast<size_t>(y + dy) * W + static_cast<size_t>(x + dx)) * 3;
                c.r += pixels[i] / 255.0f / 25;
                c.g += pixels[i + 1] / 255.0f / 25;
                c.b += pixels[i + 2] / 255.0f / 25;
            }
        return c;
    }
    MeshRenderer* Show(const std::string& model, const Vec3& at) {
        GameObject* o = engine.ActiveScene().CreateObject(model);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetModel(Model::Load(model));
        r->SetSharedMaterial(std::make_shared<Material>("Lit"));
        o->transform().SetPosition(at);
        return r;
    }

    // Light raking across walls that face the camera, so their relief shows.
    void sunFromTheSide() {
        light->transform()->LookAt(light->transform()->Position() + Vec3{1, -0.6f, 0.5f});
    }

    HiddenDisplay none;
    Engine engine;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(ModelPicture, AModelShowsItsMaterialsAndTheScenesPaint) {
    MeshRenderer* crate = Show("crate", {0, 1, 0});
    // A point of the front panel between the arms of its cross brace.
    const Vec3 panel{0, 1.3f, -0.5f};
    Picture();
    Rgb brown = AtPoint(panel);
    EXPECT_GT(brown.r, brown.b + 0.1f) << "the planks' own wood colour";
    // The scene paints the planks green: the same crate, now green.
    const int planks = crate->GetModel()->FindMaterial("Planks");
    ASSERT_GE(planks, 0);
    const_cast<ModelMaterial&>(crate->PartMaterials()[static_cast<size_t>(planks)]).BaseColor = {0.1f, 0.8f,
                                                                                                 0.1f, 1};
    Picture();
    Rgb green = AtPoint(panel);
    EXPECT_GT(green.g, green.r + 0.2f);
    EXPECT_GT(green.g, green.b + 0.2f);
}

// A model's own material may name a normal map (glTF's normalTexture): its part is drawn with the
// relief at medium quality and flat at low, like a scene material's.
TEST_F(ModelPicture, AModelPartsNormalMapShadesItAtMediumOnly) {
    MeshRenderer* crate = Show("crate", {0, 1, 0});
    sunFromTheSide();
    const int planks = crate->GetModel()->FindMaterial("Planks");
    ASSERT_GE(planks, 0);
    auto& mat = const_cast<ModelMaterial&>(crate->PartMaterials()[static_cast<size_t>(planks)]);
    mat.Texture = "white";
    const GraphicsQuality saved = Shadows::Quality();
    std::vector<unsigned char> shot[2][2]; // [quality low, medium][without, with the normal map]
    for (int q = 0; q < 2; ++q)
        for (int withMap = 0; withMap < 2; ++withMap) {
            Shadows::SetQuality(q ? GraphicsQuality::Medium : GraphicsQuality::Low);
            mat.NormalMap = withMap ? "brick-normal" : "";
            Picture();
            shot[q][withMap] = pixels;
        }
    Shadows::SetQuality(saved);
    EXPECT_EQ(shot[0][0], shot[0][1]) << "low quality draws the part flat";
    size_t changed = 0;
    for (size_t i = 0; i < shot[1][0].size(); ++i)
        changed += std::abs(int(shot[1][0][i]) - int(shot[1][1][i])) > 12;
    EXPECT_GT(changed, 200u) << "medium quality draws the part's relief";
}

TEST_F(ModelPicture, TheKickersLegSwingsForwardInTheKickClip) {
    MeshRenderer* kicker = Show("kicker", {0, 0, 0});
    kicker->transform()->SetRotation(Rotations::Euler({0, 180, 0})); // facing the camera
    Picture();
    const std::vector<unsigned char> rest = pixels;
    std::vector<JointPose> pose;
    const Model& m = *kicker->GetModel();
    m.Sample(*m.FindClip("Kick"), 0.215f, pose);
    m.SkinMatrices(pose, kicker->MutableSkin());
    Picture();
    size_t changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (std::abs(int(pixels[i]) - int(rest[i])) + std::abs(int(pixels[i + 1]) - int(rest[i + 1])) > 60)
            ++changed;
    EXPECT_GT(changed, 300u) << "the posed figure is drawn in its pose";
}

TEST_F(ModelPicture, SkyFogAndParticles) {
    light->SkyTop = {0.1f, 0.3f, 0.9f, 1};
    light->SkyHorizon = {0.8f, 0.85f, 0.9f, 1};
    light->FogColor = {0.9f, 0.1f, 0.1f, 1};
    light->FogStart = 3;
    light->FogEnd = 8;
    // A crate far away sinks into the red fog; one near keeps its wood.
    Show("crate", {0.9f, 1, -1.5f});
    Show("crate", {-3, 2, 20});
    Picture();
    Rgb fogged = AtPoint({-3, 2, 19.5f});
    EXPECT_GT(fogged.r, 0.75f);
    EXPECT_LT(fogged.g, 0.25f);
    Rgb top = At(W / 2, 4);
    EXPECT_GT(top.b, top.r + 0.2f) << "the sky overhead";
    Rgb wood = AtPoint({0.9f, 1.3f, -2.0f});
    EXPECT_GT(wood.r, wood.g) << "the near crate stands before the fog";
    EXPECT_GT(wood.g, wood.b);
    const Rgb before = AtPoint({-0.8f, 0.6f, 0});

    // A burst of green glowing particles in the middle of the view.
    GameObject* o = engine.ActiveScene().CreateObject("Burst");
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Burst = 60;
    ps->MaxParticles = 60;
    ps->Speed = {0, 0.2f};
    ps->Size = {0.5f, 0.5f};
    ps->Lifetime = {5, 5};
    ps->StartColor = ps->EndColor = {0, 1, 0, 1};
    ps->Awake();
    o->transform().SetPosition({-0.8f, 0.6f, 0});
    engine.Step(1.0f / 60.0f);
    Picture();
    Rgb glow = AtPoint({-0.8f, 0.6f, 0});
    EXPECT_GT(glow.g, before.g + 0.1f) << "green light added where the burst is";
    EXPECT_NEAR(glow.r, before.r, 0.05f);
}

// A wall of the shipped brick: where its material names the normal map, the bricks' bevels catch the
// sun at medium and high quality (the flat wall beside it stays flat); at low quality both draw alike.
// A scrolling texture slides with game time.
TEST_F(ModelPicture, NormalMapsShadeAtMediumAndHighAndScrollingTexturesSlide) {
    auto wall = [&](float x, bool normalMap) {
        GameObject* o = engine.ActiveScene().CreateObject("Wall");
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetMesh(Mesh::Box());
        auto m = std::make_shared<Material>("Lit");
        m->SetMainTexture("white");
        if (normalMap) m->SetNormalMap("brick-normal");
        r->SetSharedMaterial(m);
        o->transform().SetPosition({x, 1, 0});
        o->transform().SetLocalScale({1.4f, 1.4f, 0.2f});
        return m;
    };
    wall(-0.8f, true);
    std::shared_ptr<Material> plain = wall(0.8f, false);
    sunFromTheSide();
    // The largest difference between the two walls along a row of matching points.
    auto difference = [&] {
        Picture();
        float most = 0;
        for (int i = 0; i <= 24; ++i) {
            const float y = 0.45f + 1.1f * static_cast<float>(i) / 24;
            const Rgb a = AtPoint({-0.8f, y, -0.11f}), b = AtPoint({0.8f, y, -0.11f});
            most = std::max(most, std::fabs(a.r + a.g + a.b - b.r - b.g - b.b) / 3);
        }
        return most;
    };
    const GraphicsQuality saved = Shadows::Quality();
    Shadows::SetQuality(GraphicsQuality::Low);
    EXPECT_LT(difference(), 0.01f) << "low quality draws no normal maps";
    for (GraphicsQuality q : {GraphicsQuality::Medium, GraphicsQuality::High}) {
        Shadows::SetQuality(q);
        EXPECT_GT(difference(), 0.04f) << "quality " << static_cast<int>(q);
    }

    // The plain wall now shows the brick picture, sliding a quarter of a tile a second.
    plain->SetMainTexture("brick");
    Picture();
    const std::vector<unsigned char> still = pixels;
    engine.Step(0.5f);
    Picture();
    EXPECT_EQ(pixels, still) << "without a scroll the texture stays put";
    plain->SetTextureScroll("_MainTex", {0.25f, 0.1f});
    engine.Step(0.5f);
    Picture();
    EXPECT_NE(pixels, still);
    Shadows::SetQuality(saved);
}
} // namespace
