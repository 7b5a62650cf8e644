// A still scene is not drawn again: its fingerprint sees every change the 3D pass would show, the
// window draws nothing until one comes (or an expose, a resize), and a breathing figure redrawn in
// its own rectangle gives the picture a whole drawing gives, on the shipped first room.
#include "HiddenDisplay.h"
#include "HiddenWindow.h"
#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Desktop/SceneSignature.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Mesh.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Light.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/PlayTracking.h"
#include "Storage/UserData.h"

#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Checks in three stages that the window saves drawing work without showing a stale picture. The
// first compares SceneSignature values around a change and opens no window. The second steps an
// engine with a hidden window and judges it by the DesktopFrameStats of the latest frame; both
// build the same SmallRoom. The third plays the range scene twice, with KeepStillPicture on and
// then off, and compares the frame stats and the final pixels. The tests with a window skip where
// none can be opened.
constexpr int W = 320, H = 180;

// A camera over a floor with a red box, a line and a world text, lit by a sun.
struct SmallRoom {
    // Keeps plain pointers to what it creates in the scene and frees nothing, so the scene's
    // engine must outlive the room.
    explicit SmallRoom(Scene& s) {
        camera = s.CreateObject("Camera")->AddComponent<Camera>();
        camera->transform()->SetPosition({0, 5, -7});
        camera->transform()->LookAt({0, 0, 0});
        light = s.CreateObject("Sun")->AddComponent<Light>();
        light->transform()->LookAt(Vec3{1, -1, 0.5f});
        floor = s.CreateObject("Floor")->AddComponent<MeshRenderer>();
        floor->SetMesh(Mesh::Plane({12, 12}));
        floor->SetSharedMaterial(std::make_shared<Material>("Lit"));
        box = s.CreateObject("Box")->AddComponent<MeshRenderer>();
        box->SetMesh(Mesh::Box({2, 2, 2}));
        box->GetMaterial().SetColor(Color{0.9f, 0.1f, 0.1f, 1});
        box->transform()->SetPosition({0, 1, 0});
        line = s.CreateObject("Line")->AddComponent<LineRenderer>();
        line->SetPositions(std::vector<Vec3>{{-3, 0.1f, -2}, {3, 0.1f, -2}});
        text = s.CreateObject("Sign")->AddComponent<TextMesh>();
        text->SetText("GOAL");
        text->transform()->SetPosition({0, 3, 2});
    }
    Camera* camera;
    Light* light;
    MeshRenderer* floor;
    MeshRenderer* box;
    LineRenderer* line;
    TextMesh* text;
};

TEST(SceneSignature, EveryChangeTheScenePassWouldShowChangesIt) {
    Engine engine;
    SmallRoom room(engine.ActiveScene());
    // The change is stored as a function and runs only in the loop below. The lambdas capture by
    // reference, so building the table alters nothing.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in this order on one room and are never undone, so some need an earlier one:
    // stepping the clock counts only once the texture scrolls, and the box can be shown only after
    // it was hidden.
    const Case cases[] = {
        {"box moved",
         [&] {
             // A hundredth of a unit: the signature must not round so small a move away.
             room.box->transform()->Translate({0.01f, 0, 0});
         }},
        {"box turned",
         [&] {
             room.box->transform()->SetEulerAngles({0, 1, 0});
         }},
        {"box colour",
         [&] {
             room.box->GetMaterial().SetColor(Color{0.9f, 0.2f, 0.1f, 1});
         }},
        {"box texture", [&] { room.box->GetMaterial().SetMainTexture("checker"); }},
        {"box texture scale",
         [&] {
             room.box->GetMaterial().SetTextureScale("_MainTex", {2, 2});
         }},
        {"box float", [&] { room.box->GetMaterial().SetFloat("_Glossiness", 0.5f); }},
        {"box texture scroll", [&] { room.box->GetMaterial().SetTextureScroll("_MainTex", {0.05f, 0}); }},
        {"game time under a scrolling texture", [&] { engine.Step(0.1f); }},
        {"box tint of a shared material",
         [&] { room.floor->SharedMaterial()->SetColor("_TintColor", Color::Black()); }},
        {"box mesh", [&] { room.box->SetMesh(Mesh::Sphere()); }},
        {"box hidden", [&] { room.box->gameObject()->SetActive(false); }},
        {"box shown", [&] { room.box->gameObject()->SetActive(true); }},
        {"box casts no shadow", [&] { room.box->CastShadows = false; }},
        {"camera moved",
         [&] {
             room.camera->transform()->Translate({0, 0.01f, 0});
         }},
        {"camera zoom", [&] { room.camera->FieldOfView = 50; }},
        {"camera clear colour", [&] { room.camera->ClearColor = Color::Black(); }},
        {"sun turned",
         [&] {
             room.light->transform()->LookAt(Vec3{1, -2, 0.5f});
         }},
        {"sun dimmer", [&] { room.light->Intensity = 0.5f; }},
        {"fog", [&] { room.light->FogEnd = 30; }},
        {"line point",
         [&] {
             room.line->SetPosition(1, {3, 0.2f, -2});
         }},
        {"line colour", [&] { room.line->EndColor = Color::Black(); }},
        {"text", [&] { room.text->SetText("GOAL!"); }},
        {"text colour", [&] { room.text->Color = Color::Black(); }},
        {"quality", [&] { Shadows::SetQuality(GraphicsQuality::High); }},
        {"new object",
         [&] {
             engine.ActiveScene().CreateObject("Extra")->AddComponent<MeshRenderer>()->SetMesh(Mesh::Box());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a change is measured against the state the previous case
        // left, not against the first room.
        const uint64_t before = SceneSignature(W, H).Scene;
        // Guards the check below: a signature that differed at every reading would pass it without
        // seeing any change.
        EXPECT_EQ(SceneSignature(W, H).Scene, before) << "unchanged, it reads the same";
        c.change();
        EXPECT_NE(SceneSignature(W, H).Scene, before);
    }
    EXPECT_NE(SceneSignature(W + 1, H).Scene, SceneSignature(W, H).Scene) << "a resized picture";
    // The quality is set globally, not on this engine. Left at High by its case above, it would
    // carry over into later tests of the process, and a repeat of this test would see no change
    // there.
    Shadows::SetQuality(GraphicsQuality::Medium);
}

class StillWindow : public ::testing::Test {
protected:
    // The front end goes in before the room is built, so the first frame already has a window to
    // draw to. A skip returns early and leaves room empty; the test body then does not run.
    void SetUp() override {
        std::string why;
        auto fe = OpenHiddenWindow(W, H, why);
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        room.emplace(engine.ActiveScene());
    }
    // Steps the engine by a sixtieth of a second and returns what the window reports for that
    // frame. The expectation fails if there is no report to read.
    DesktopFrameStats Frame() {
        engine.Step(1.0f / 60.0f);
        DesktopFrameStats s;
        EXPECT_TRUE(LastDesktopFrame(s));
        return s;
    }
    // The colour at the box's centre in the picture the window shows.
    Vec3 BoxColour() {
        fs::path png = fs::temp_directory_path() / ("kr-still-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(SaveScreenshot(png.string()));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        // The pixels are in memory by now, so the file can go before the null check, and a failed
        // decode leaves nothing behind.
        fs::remove(png);
        if (!data) return {};
        const Vec3 p = room->camera->WorldToScreenPoint(room->box->transform()->Position());
        // Screen points count from the bottom left, picture rows from the top, hence the flip. In
        // a 320x180 picture the point (160, 90) lies in row 89, so i is (89 * 320 + 160) * 3 =
        // 85920. The box must be in view, or the index leaves the data.
        const size_t i = (static_cast<size_t>(h - 1 - static_cast<int>(p.y)) * w + static_cast<int>(p.x)) * 3;
        Vec3 c(data[i], data[i + 1], data[i + 2]);
        stbi_image_free(data);
        return c / 255.0f;
    }

    // Members are built in this order and destroyed in reverse: the display setting is in place
    // before the engine and outlasts it, and the room goes before the scene it points into.
    HiddenDisplay none;
    Engine engine;
    std::optional<SmallRoom> room;
};

TEST_F(StillWindow, DrawsNothingWhileStillAndEveryChangeAgain) {
    // The first two frames may still draw the new room, so their stats are not checked; only the
    // third must be idle.
    Frame();
    Frame();
    DesktopFrameStats s = Frame();
    EXPECT_FALSE(s.Presented) << "the third still frame has nothing new to show";
    EXPECT_EQ(s.ScenePixelsDrawn, 0);
    EXPECT_GT(BoxColour().x, 0.4f) << "the window still shows the red box";

    struct Case {
        const char* what;
        std::function<void()> change;
        bool sceneDrawn; // or only the kept picture shown again
    };
    // The changes add up here too: the box stays moved and blue for the colour check after the
    // loop, and BoxColour finds it by its current position.
    const Case cases[] = {
        {"box moved",
         [&] {
             room->box->transform()->Translate({0.3f, 0, 0});
         },
         true},
        {"box colour",
         [&] {
             room->box->GetMaterial().SetColor(Color{0.1f, 0.2f, 0.9f, 1});
         },
         true},
        {"exposed",
         [&] {
             // The event waits in SDL's queue for the next frame, which must present again with no
             // scene pixels drawn.
             SDL_Event ev{};
             ev.type = SDL_WINDOWEVENT;
             ev.window.event = SDL_WINDOWEVENT_EXPOSED;
             SDL_PushEvent(&ev);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        s = Frame();
        EXPECT_TRUE(s.Presented);
        // Presenting and drawing are checked apart: after an expose the window is presented, yet
        // the count of scene pixels stays 0.
        EXPECT_EQ(s.ScenePixelsDrawn > 0, c.sceneDrawn);
        // Still again: one frame draws it into the kept picture, the next draws nothing.
        Frame();
        s = Frame();
        EXPECT_FALSE(s.Presented);
    }
    const Vec3 blue = BoxColour();
    EXPECT_GT(blue.z, blue.x + 0.2f) << "the box's new colour is on screen";

    // A resized window draws the scene anew at its new size.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, W + 40, H);
    s = Frame();
    EXPECT_TRUE(s.Presented);
    // The full 360 * 180 = 64800 pixels, so nothing of the picture kept at the old width is
    // reused.
    EXPECT_EQ(s.ScenePixelsDrawn, (W + 40) * H);
}

// The shipped first room under its opening message: nothing moves but the kicker, who breathes.
// Drawn again in his rectangle only, the kept picture is the picture drawn whole each frame.
class BreathingRoom : public ::testing::Test {
protected:
    // Only chooses the save folder's path, one per process; Play creates the folder and TearDown
    // removes it.
    void SetUp() override {
        save = fs::temp_directory_path() / ("kickrange-breathing-" + std::to_string(getpid()));
        Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
        Assets::Clear();
        SceneList::Reload();
        Layers::LoadFromDataDir();
    }
    void TearDown() override {
        PlayTracking::Reset();
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    // The range after `frames` frames, the stats of its last frame, and its picture (RGB rows).
    std::vector<unsigned char> Play(bool keep, int frames, std::vector<DesktopFrameStats>& stats) {
        // Both runs start from an empty save folder and reset progress. Anything the first run
        // left behind could change the second one's opening, and the pictures would differ for a
        // reason other than drawing.
        fs::remove_all(save);
        fs::create_directories(save);
        Files::SetPersistentDataPath(save);
        UserData::ResetForTests();
        PlayTracking::Reset();
        // Local to Play, so the first run's engine and window are gone before the second run opens
        // its own. The screenshot has to be taken before this returns.
        Engine engine;
        DesktopOptions o;
        o.Width = 640;
        o.Height = 360;
        o.Hidden = true;
        o.VSync = false;
        o.Sound = false;
        // The one option that differs between the two runs.
        o.KeepStillPicture = keep;
        o.IdleFrameRate = 0; // each breath drawn, so both runs show the same pose
        std::string why;
        auto fe = CreateDesktopFrontEnd(o, &why);
        // No window gives an empty result, which the caller turns into a skip on the first run.
        if (!fe) return {};
        engine.SetFrontEnd(std::move(fe));
        engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
        engine.LoadSceneNow("range");
        for (int i = 0; i < frames; ++i) {
            // A fixed step rather than the real clock: 240 frames are four seconds of play in both
            // runs, however fast the machine is.
            engine.Step(1.0f / 60.0f);
            DesktopFrameStats s;
            LastDesktopFrame(s);
            stats.push_back(s);
        }
        fs::path png = save / "shot.png";
        EXPECT_TRUE(SaveScreenshot(png.string()));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        if (!data) return {};
        std::vector<unsigned char> rgb(data, data + w * h * 3);
        stbi_image_free(data);
        return rgb;
    }
    fs::path save;
    HiddenDisplay none;
};

TEST_F(BreathingRoom, TheKickerRedrawnInHisRectangleLooksAsDrawnWhole) {
    std::vector<DesktopFrameStats> kept, whole;
    const std::vector<unsigned char> a = Play(true, 240, kept);
    if (a.empty()) GTEST_SKIP() << "no offscreen OpenGL here";
    const std::vector<unsigned char> b = Play(false, 240, whole);
    ASSERT_EQ(a.size(), b.size());
    // The last second: the message stands, the kicker breathes in a part of the picture.
    int partial = 0;
    // Frames 180 to 239 of 240. Play records one entry per frame, so the subtraction cannot wrap
    // once the empty result has been skipped.
    for (size_t i = kept.size() - 60; i < kept.size(); ++i) {
        // Fewer than 115200 of the 230400 pixels. A frame that draws nothing passes too, which is
        // why the frames that do draw are counted next.
        EXPECT_LT(kept[i].ScenePixelsDrawn, 640 * 360 / 2) << "frame " << i;
        partial += kept[i].ScenePixelsDrawn > 0;
        EXPECT_EQ(whole[i].ScenePixelsDrawn, 640 * 360);
    }
    EXPECT_GT(partial, 30) << "the kicker breathes on";
    int differing = 0;
    // Compares the 640 * 360 * 3 colour values one by one, with room for rounding: 120 against 122
    // passes, 120 against 123 counts as differing.
    for (size_t i = 0; i < a.size(); ++i)
        differing += std::abs(a[i] - b[i]) > 2;
    EXPECT_EQ(differing, 0);
}
} // namespace
