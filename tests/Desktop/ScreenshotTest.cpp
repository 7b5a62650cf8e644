// The desktop picture of the demo scene: the program renders it under a virtual X display with
// Mesa's software OpenGL and saves a PNG; the test looks where the camera puts the floor, a crate,
// a wall's shadow and the screen UI, and compares regions rather than exact pixels.
#include "Render/DemoScene.h"

#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Text.h"

#include "VirtualScreen.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int W = 640, H = 360;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float Luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

class Picture {
public:
    bool Load(const fs::path& png) {
        int n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &width, &height, &n, 3);
        if (!data) return false;
        pixels.assign(data, data + static_cast<size_t>(width * height * 3));
        stbi_image_free(data);
        return true;
    }
    // Screen pixels from the bottom left, as the engine counts them.
    Rgb At(int x, int y) const {
        size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f};
    }
    Rgb Mean(Vec2 centre, int radius) const {
        Rgb sum;
        int n = 0;
        for (int y = int(centre.y) - radius; y <= int(centre.y) + radius; ++y)
            for (int x = int(centre.x) - radius; x <= int(centre.x) + radius; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                Rgb p = At(x, y);
                sum.r += p.r, sum.g += p.g, sum.b += p.b, ++n;
            }
        return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : sum;
    }
    // Share of the rectangle's pixels that pass the test.
    template <class F> float Share(const ScreenRect& r, F&& test) const {
        int hits = 0, n = 0;
        for (int y = int(r.Y); y < int(r.Y + r.Height); ++y)
            for (int x = int(r.X); x < int(r.X + r.Width); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                hits += test(At(x, y)) ? 1 : 0;
                ++n;
            }
        return n ? static_cast<float>(hits) / n : 0.0f;
    }
    int DistinctColours() const {
        std::set<int> seen;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            seen.insert((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
        return static_cast<int>(seen.size());
    }
    int width = 0, height = 0;

private:
    std::vector<unsigned char> pixels;
};

std::string Shell(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    status = ::pclose(p);
    return out;
}

std::string Program() {
    return (fs::path(KICKRANGE_BINARY_DIR) / "src" / "App" / "kickrange").string();
}

class DemoScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = 0;
        Shell("command -v xvfb-run", status);
        if (status != 0) {
            skipReason = "xvfb-run is not installed (scripts/setup installs it)";
            return;
        }
        png = fs::temp_directory_path() / ("kr-shot-" + std::to_string(::getpid()) + ".png");
        fs::path data = fs::path(KICKRANGE_SOURCE_DIR) / "data";
        std::ostringstream cmd;
        // A save folder of its own: one game runs per folder, and ctest runs these side by side.
        save = fs::temp_directory_path() / ("kr-shot-save-" + std::to_string(::getpid()));
        cmd << Program() << " --data " << data << " --save-dir " << save << " --scene demo --screenshot "
            << png << " --frames 30 --window " << W << "x" << H;
        output = Shell(OnVirtualScreen("1280x1024x24", cmd.str()), status);
        exitStatus = status;
    }
    static void TearDownTestSuite() {
        if (!png.empty()) fs::remove(png);
        if (!save.empty()) fs::remove_all(save);
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        ASSERT_EQ(exitStatus, 0) << output;
        ASSERT_TRUE(picture.Load(png)) << "no PNG written: " << output;
        // The same scene headless at the same size says where things are on the screen.
        engine.GetInput().SetScreenSize(W, H);
        DemoScene::Load(engine.ActiveScene(), fs::path(KICKRANGE_SOURCE_DIR) / "data");
        engine.RunFrames(1);
        camera = Camera::Main();
        ASSERT_TRUE(camera);
    }
    Vec2 OnScreen(const Vec3& world) {
        Vec3 s = camera->WorldToScreenPoint(world);
        EXPECT_GT(s.z, 0) << "behind the camera";
        EXPECT_TRUE(s.x > 8 && s.y > 8 && s.x < W - 8 && s.y < H - 8) << "off screen: " << s.x << "," << s.y;
        // Sample points must not sit under the screen UI.
        std::vector<Graphic*> ui;
        engine.ActiveScene().FindAll(ui);
        for (Graphic* g : ui) {
            if (g->Rect()) {
                EXPECT_FALSE(g->Rect()->ContainsScreenPoint({s.x, s.y}))
                    << "under " << g->gameObject()->Path();
            }
        }
        return {s.x, s.y};
    }
    ScreenRect RectOf(const char* path) {
        GameObject* o = engine.ActiveScene().Find(path);
        EXPECT_TRUE(o) << path;
        return o ? o->GetComponent<RectTransform>()->GetScreenRect() : ScreenRect{};
    }

    static inline std::string skipReason, output;
    static inline fs::path png;
    static inline fs::path save;
    static inline int exitStatus = 0;
    Picture picture;
    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(DemoScreenshot, HasTheWindowSizeAndIsNoFlatColour) {
    EXPECT_EQ(picture.width, W);
    EXPECT_EQ(picture.height, H);
    EXPECT_GT(picture.DistinctColours(), 200);
}

TEST_F(DemoScreenshot, CrateFloorAndWallShadowShowWhereTheCameraPutsThem) {
    Vec3 crate = engine.ActiveScene().Find("Crates/RedCrate")->transform().Position();
    Rgb red = picture.Mean(OnScreen(crate), 3);
    EXPECT_GT(red.r, 0.45f);
    EXPECT_GT(red.r, red.g + 0.2f);
    EXPECT_GT(red.r, red.b + 0.2f);

    // Open floor to the front left; the right wall shades the floor along it (the sun shines from
    // the front right, going left).
    Rgb lit = picture.Mean(OnScreen({-2.5f, 0, -1}), 4);
    Rgb shade = picture.Mean(OnScreen({5.5f, 0, 1}), 4);
    EXPECT_GT(lit.Luma(), 0.35f);
    EXPECT_GE(lit.g, lit.b); // the floor is a grey green
    EXPECT_LT(std::fabs(lit.r - lit.g), 0.2f);
    EXPECT_LT(shade.Luma(), 0.75f * lit.Luma());
    EXPECT_GT(shade.Luma(), 0.05f); // shaded, not black: the sky still lights it
    Camera& cam = *camera;
    Rgb sky = {cam.ClearColor.r, cam.ClearColor.g, cam.ClearColor.b};
    EXPECT_GT(std::fabs(lit.Luma() - sky.Luma()), 0.15f);
}

TEST_F(DemoScreenshot, ScreenUiTextAndButtonAreDrawnOverTheScene) {
    ScreenRect title = RectOf("Canvas/Panel/Title");
    float white = picture.Share(title, [](const Rgb& p) { return std::min({p.r, p.g, p.b}) > 0.85f; });
    float dark = picture.Share(title, [](const Rgb& p) { return std::max({p.r, p.g, p.b}) < 0.3f; });
    EXPECT_GT(white, 0.03f) << "title letters";
    EXPECT_GT(dark, 0.25f) << "the panel behind them";

    ScreenRect button = RectOf("Canvas/KickButton");
    float orange = picture.Share(
        button, [](const Rgb& p) { return p.r > 0.8f && p.g > 0.2f && p.g < 0.45f && p.b < 0.3f; });
    EXPECT_GT(orange, 0.4f);
    float label = picture.Share(button, [](const Rgb& p) { return std::min({p.r, p.g, p.b}) > 0.85f; });
    EXPECT_GT(label, 0.02f) << "KICK! on the button";
    // Where neither is, the 3D scene shows through: no panel colour there.
    ScreenRect gap{title.X + title.Width + 40, title.Y, 20, 20};
    EXPECT_LT(picture.Share(gap, [](const Rgb& p) { return std::max({p.r, p.g, p.b}) < 0.15f; }), 0.5f);
}
} // namespace
