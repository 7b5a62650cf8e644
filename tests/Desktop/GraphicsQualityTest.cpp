// The graphics quality as the desktop renderer carries it out, in this process (drawing offscreen):
// which shadow map and filter each quality draws, that the shadows really show at each, and that a
// shadow map kept from an earlier frame never shows casters where they were.
#include "HiddenDisplay.h"
#include "HiddenWindow.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Mesh.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Light.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The window size is also the size the screenshot must have, since LumaAt indexes the pixels with
// W and H.
constexpr int W = 320, H = 240;

// The index is the enum's value, so the names must stay in the order of GraphicsQuality.
const char* Name(GraphicsQuality q) {
    const char* names[] = {"low", "medium", "high"};
    return names[static_cast<int>(q)];
}

// A white floor, a box above it and a sun shining down at a slant, seen from the front.
class QualityWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto fe = OpenHiddenWindow(W, H, why);
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        // These settings are shared by the whole process and outlive a test, so they are set here
        // and put back in TearDown.
        Shadows::SetResolution(ShadowResolution::Medium);
        Shadows::SetQuality(GraphicsQuality::Medium);

        Scene& s = engine.ActiveScene();
        camera = s.CreateObject("Camera")->AddComponent<Camera>();
        camera->ClearColor = Color::Black();
        camera->transform()->SetPosition({0, 7, -8});
        camera->transform()->LookAt({0, 0, 0});
        GameObject* sun = s.CreateObject("Sun");
        light = sun->AddComponent<Light>();
        light->ShadowStrength = 1;
        sun->transform().LookAt(LightDirection());
        // Floor and box share one white material, so differences in brightness come from light and
        // shadow, not from colour.
        auto white = std::make_shared<Material>("Lit");
        floor = s.CreateObject("Floor")->AddComponent<MeshRenderer>();
        floor->SetMesh(Mesh::Plane({14, 14}));
        floor->SetSharedMaterial(white);
        box = s.CreateObject("Box")->AddComponent<MeshRenderer>();
        box->SetMesh(Mesh::Box({1.5f, 1.5f, 1.5f}));
        box->SetSharedMaterial(white);
        // With its centre at 1.5 and edges of 1.5, the box floats 0.75 above the floor, which
        // leaves its shadow visible beside it.
        box->transform()->SetPosition({0, 1.5f, 0});
    }
    void TearDown() override {
        Shadows::SetQuality(GraphicsQuality::Medium);
        Shadows::SetResolution(ShadowResolution::Medium);
    }
    // The box's shadow falls to its right, in view beside it.
    static Vec3 LightDirection() { return Vectors::Normalized(Vec3{1.2f, -1.0f, 0.0f}); }
    // Where the box's centre falls on the floor along the sun.
    Vec3 ShadowSpot() const {
        Vec3 c = box->transform()->Position();
        return c + LightDirection() * (c.y / -LightDirection().y);
    }
    // Returns the figures of the very frame it has stepped. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    DesktopFrameStats Frame() {
        engine.Step(1.0f / 60.0f);
        DesktopFrameStats s;
        EXPECT_TRUE(LastDesktopFrame(s));
        return s;
    }
    // Brightness of the last frame around a floor point, from the screenshot.
    float LumaAt(const Vec3& world) {
        if (pixels.empty()) {
            fs::path png = fs::temp_directory_path() / ("kr-quality-" + std::to_string(::getpid()) + ".png");
            EXPECT_TRUE(SaveScreenshot(png.string()));
            int w = 0, h = 0, n = 0;
            unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
            fs::remove(png);
            EXPECT_TRUE(data && w == W && h == H);
            if (!data) return 0;
            pixels.assign(data, data + W * H * 3);
            stbi_image_free(data);
        }
        Vec3 p = camera->WorldToScreenPoint(world);
        // In front of the camera and more than 3 pixels from the borders, so the 5 by 5 patch
        // averaged below lies inside the picture.
        EXPECT_TRUE(p.z > 0 && p.x > 3 && p.y > 3 && p.x < W - 3 && p.y < H - 3) << p.x << "," << p.y;
        float sum = 0;
        int n = 0;
        for (int y = static_cast<int>(p.y) - 2; y <= static_cast<int>(p.y) + 2; ++y)
            for (int x = static_cast<int>(p.x) - 2; x <= static_cast<int>(p.x) + 2; ++x, ++n) {
                // Picture rows count from the top while screen y counts from the bottom: y 100 is
                // row 240 - 1 - 100 = 139.
                size_t i =
                    (static_cast<size_t>(H - 1 - std::clamp(y, 0, H - 1)) * W + std::clamp(x, 0, W - 1)) * 3;
                sum += (0.3f * pixels[i] + 0.59f * pixels[i + 1] + 0.11f * pixels[i + 2]) / 255.0f;
            }
        return sum / n;
    }
    void NewPicture() { pixels.clear(); }

    // Declared before the engine, so it is set up first and outlives the engine's window.
    HiddenDisplay none;
    Engine engine;
    Camera* camera = nullptr;
    Light* light = nullptr;
    MeshRenderer* floor = nullptr;
    MeshRenderer* box = nullptr;
    std::vector<unsigned char> pixels;
};

TEST_F(QualityWindow, EachQualityDrawsItsShadowMapAndFilterAndTheShadowShows) {
    struct Case {
        GraphicsQuality quality;
        LightShadows light;
        int mapPixels; // the game asks for 1024
        int kind;      // 0 unshadowed, 1 hard, 2 soft
    };
    // Low halves the 1024 asked for and High doubles it. The filter is soft only where High meets
    // a soft light, and a light without shadows needs no map at all.
    const Case cases[] = {
        {GraphicsQuality::Low, LightShadows::Soft, 512, 1},
        {GraphicsQuality::Medium, LightShadows::Soft, 1024, 1},
        {GraphicsQuality::High, LightShadows::Soft, 2048, 2},
        {GraphicsQuality::High, LightShadows::Hard, 2048, 1},
        {GraphicsQuality::Medium, LightShadows::None, 0, 0},
    };
    const Vec3 open{-4, 0, -1}; // floor the box cannot shade
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.quality)) + ", light " + std::to_string(static_cast<int>(c.light)));
        Shadows::SetQuality(c.quality);
        light->ShadowType = c.light;
        Frame();
        // The second frame is measured, when the new settings have already been through one frame,
        // so the shadow is also checked on a map that was kept.
        DesktopFrameStats s = Frame();
        EXPECT_EQ(s.ShadowMapPixels, c.mapPixels);
        EXPECT_EQ(s.ShadowKind, c.kind);
        NewPicture();
        float lit = LumaAt(open), shade = LumaAt(ShadowSpot());
        // Guards the ratio below: in an all-dark picture the comparison would say nothing about
        // shadows.
        EXPECT_GT(lit, 0.5f);
        if (c.kind > 0)
            EXPECT_LT(shade, 0.7f * lit);
        else
            EXPECT_NEAR(shade, lit, 0.05f);
    }
}

TEST_F(QualityWindow, AStillSceneKeepsItsShadowMapAndAnyChangeDrawsItAgain) {
    EXPECT_TRUE(Frame().ShadowMapDrawn);
    EXPECT_FALSE(Frame().ShadowMapDrawn);
    EXPECT_FALSE(Frame().ShadowMapDrawn);
    const Vec3 before = ShadowSpot();
    NewPicture();
    const float shadedBefore = LumaAt(before);

    // The caster moves: the map follows at once, and the old spot is lit again.
    box->transform()->SetPosition({-2.5f, 1.5f, 0});
    EXPECT_TRUE(Frame().ShadowMapDrawn);
    NewPicture();
    // The moved shadow reaches from x -2.35 to 0.95, clear of the old spot at 1.8, so a kept map
    // would leave that spot dark and fail here.
    EXPECT_GT(LumaAt(before), 1.4f * shadedBefore);
    EXPECT_LT(LumaAt(ShadowSpot()), 0.7f * LumaAt(before));
    EXPECT_FALSE(Frame().ShadowMapDrawn);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other and their order counts: switching the caster on is a change
    // only because the entry before switched it off.
    const Change changes[] = {
        {"caster turned",
         [&] {
             box->transform()->SetEulerAngles({0, 30, 0});
         }},
        {"new caster mesh",
         [&] {
             box->SetMesh(Mesh::Box({1, 3, 1}));
         }},
        {"caster off", [&] { box->SetEnabled(false); }},
        {"caster on", [&] { box->SetEnabled(true); }},
        {"sun turned",
         [&] {
             light->transform()->SetEulerAngles({50, 20, 0});
         }},
        {"camera moved",
         [&] {
             camera->transform()->Translate({0.5f, 0, 0});
         }},
        {"shadow distance", [] { Shadows::SetDistance(30); }},
        {"map size", [] { Shadows::SetQuality(GraphicsQuality::High); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_TRUE(Frame().ShadowMapDrawn);
        // The second frame shows that a change costs one new map and does not leave the map
        // redrawing.
        EXPECT_FALSE(Frame().ShadowMapDrawn);
    }
    // TearDown restores quality and resolution but not the distance, so this test puts it back for
    // those that follow.
    Shadows::SetDistance(40);
}

TEST_F(QualityWindow, WhileCastersMoveOnlyLowRedrawsTheMapEveryOtherFrame) {
    for (GraphicsQuality q : {GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High}) {
        SCOPED_TRACE(Name(q));
        Shadows::SetQuality(q);
        // Takes up the change of quality before counting starts, so that its redraw is not counted
        // among the eight frames.
        Frame();
        int drawn = 0;
        for (int i = 0; i < 8; ++i) {
            box->transform()->Translate({0.05f, 0, 0});
            // The flag adds 1 for a frame that drew the map: eight moves give eight maps, or four
            // when every other frame is left out.
            drawn += Frame().ShadowMapDrawn;
        }
        EXPECT_EQ(drawn, q == GraphicsQuality::Low ? 4 : 8);
        // Once the caster stops, the map catches up with it within the interval and then stays.
        Frame();
        Frame();
        EXPECT_FALSE(Frame().ShadowMapDrawn);
        NewPicture();
        // The box ends up 0.4 further right with each quality and is not put back; ShadowSpot
        // follows it, so a map left one step behind is measured at the true place.
        EXPECT_LT(LumaAt(ShadowSpot()), 0.7f * LumaAt({-4, 0, -1}));
    }
}
} // namespace
