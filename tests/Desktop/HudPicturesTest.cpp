// Pictures of the shipped survival scene's heads-up display in a real window: the clock, the
// Dukats, the ball switcher and an off-screen marker in play, and the pause menu with the player's
// settings. The pictures are taken inside a virtual X display that the outer test starts; they are
// kept in the build tree (screenshots/) to be looked at.
#include "Core/GameManager.h"
#include "GameUI/GameMenu.h"
#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/UI/RectTransform.h"
#include "Storage/UserData.h"
#include "Targets/OutOfScreenIndicator.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include "VirtualScreen.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Takes the pictures in two runs of one program. The outer test starts this same executable again
// inside an X display with the variable named by Inside set, and the picture tests do their work
// only in that second run. Their fixture loads the survival scene and steps the engine at a fixed
// rate until a stage is on. Each test then arranges the game or taps the screen, steps some more
// frames, saves a picture and checks colours at points worked out from the scene's own rectangles.
constexpr int W = 1280, H = 720;
constexpr const char* Inside = "KICKRANGE_HUD_PICTURES";

fs::path PictureDir() {
    return fs::path(KICKRANGE_BINARY_DIR) / "screenshots";
}

// The picture's colour at a screen point (pixels from the bottom left).
struct Png {
    // Asks stb_image for three channels whatever the file holds, so a pixel is always three bytes
    // in px; n only receives the file's own channel count. A failed load leaves the previous
    // pixels in px.
    bool Load(const fs::path& file) {
        unsigned char* d = stbi_load(file.string().c_str(), &w, &h, &n, 3);
        if (!d) return false;
        px.assign(d, d + static_cast<size_t>(w * h * 3));
        stbi_image_free(d);
        return true;
    }
    // The file's rows run from the top while screen points count from the bottom, so the row is
    // flipped: in a 1280x720 picture the point (5, 0) is row 719, byte (719 * 1280 + 5) * 3 =
    // 2760975. The point must lie inside the picture.
    Color At(Vec2 p) const {
        const size_t i = (static_cast<size_t>(h - 1 - static_cast<int>(p.y)) * w + static_cast<int>(p.x)) * 3;
        return {px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, 1};
    }
    int w = 0, h = 0, n = 0;
    std::vector<unsigned char> px;
};

TEST(HudPictures, AreTakenInAVirtualDisplay) {
    if (std::getenv(Inside)) GTEST_SKIP() << "this is the run inside the display";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(len, 0);
    // The single quotes keep a path with spaces in one piece, and the filter's dot after
    // HudPicture leaves this outer test out of the inner run.
    const std::string command = OnVirtualScreen("1280x1024x24", std::string(Inside) + "=1 '" + self +
                                                                    "' --gtest_filter='HudPicture.*'") +
                                " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose waits for the command, as a child facing a full pipe would
    // never finish.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("[  PASSED  ]"), std::string::npos) << out;
    // GoogleTest also exits with 0 when tests were skipped, so the exit status alone would hide a
    // run that took no pictures.
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << "no window inside the display:\n" << out;
}

class HudPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv(Inside)) GTEST_SKIP() << "taken inside the virtual display by HudPictures";
        // The process id keeps runs side by side apart; the folder is emptied first in case an
        // earlier process had the same id.
        save = fs::temp_directory_path() / ("kr-hud-pictures-" + std::to_string(::getpid()));
        fs::remove_all(save);
        fs::create_directories(save);
        // Set before the first use of UserData, so the test's player data belongs to the scratch
        // folder.
        Files::SetPersistentDataPath(save);
        UserData::ResetForTests();
        UserData::SetInt("account.dukats", 1250);
        UserData::SetInt("account.balls_1", 3);
        UserData::SetInt("account.balls_2", 2);
        Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
        Layers::LoadFromDataDir();
        DesktopOptions o;
        o.Width = W;
        o.Height = H;
        o.Hidden = true;
        o.VSync = false;
        o.Sound = false;
        std::string why;
        auto fe = CreateDesktopFrontEnd(o, &why);
        // A failure here, not a skip: this code runs only where a display was provided for it.
        ASSERT_TRUE(fe) << why;
        engine.SetFrontEnd(std::move(fe));
        engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
        engine.LoadSceneNow("survival");
        game = GameManager::Existing();
        ASSERT_TRUE(game);
        // Waits at most 240 frames, four seconds of game time, for a stage that is on with no
        // transition running. The count ends the loop if no stage comes, and the assertion after
        // it reports that.
        for (int i = 0; i < 240 && !(game->StageActive() && !game->InTransition()); ++i)
            Frame();
        ASSERT_TRUE(game->StageActive());
        Frames(30);
    }
    void TearDown() override {
        UserData::ResetForTests();
        // TearDown also runs after a skipped SetUp, when save is still empty.
        if (!save.empty()) fs::remove_all(save);
    }
    // The step is fixed, so waits are counted in game time whatever the machine's speed: 30 frames
    // are half a second.
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Corners 0 and 2 lie opposite each other, so their mean is the middle: (100, 40) and (180,
    // 120) give (140, 80).
    Vec2 Centre(const char* path) {
        GameObject* o = engine.ActiveScene().Find(path);
        EXPECT_TRUE(o) << path;
        Vec2 c[4];
        o->GetComponent<RectTransform>()->GetScreenCorners(c);
        return (c[0] + c[2]) * 0.5f;
    }
    // Replaces the picture that the tests' colour checks read, so step the frames to be shown
    // before calling it. The file goes to the build tree, outside the folder TearDown deletes.
    fs::path Shot(const char* name) {
        fs::create_directories(PictureDir());
        const fs::path png = PictureDir() / name;
        EXPECT_TRUE(SaveScreenshot(png.string()));
        EXPECT_TRUE(picture.Load(png)) << png;
        return png;
    }
    fs::path save;
    Engine engine;
    GameManager* game = nullptr;
    Png picture;
};

TEST_F(HudPicture, PlayShowsTheClockTheDukatsTheSwitcherAndAnOffscreenMarker) {
    // A target far to the left of the view.
    TargetSpawner* s = game->CurrentRoom()->AllSpawners().front();
    const Transform& cam = game->MainCamera->gameObject()->transform();
    // The offset is turned by the camera's rotation, so it counts in the camera's own axes: 25 to
    // the left against 12 ahead is about 64 degrees off the viewing direction.
    s->transform()->SetPosition(cam.Position() + cam.Rotation() * Vec3{-25, -1, 12});
    if (!s->HasTarget()) s->SpawnTarget(game, 0, 1000, false, false, 0, std::nullopt);
    Frames(40);
    auto* indicator = engine.ActiveScene().FindFirst<OutOfScreenIndicator>();
    ASSERT_TRUE(indicator);
    // Checked before the picture, so a marker that was never assigned is told apart from one drawn
    // in the wrong colour.
    ASSERT_TRUE(indicator->Left()[0].Tracked) << "the far-left target has no marker";
    Shot("hud-play.png");
    Vec2 c[4];
    indicator->Left()[0].Rect->GetScreenCorners(c);
    const Color marker = picture.At((c[0] + c[2]) * 0.5f + Vec2{0, 14});
    EXPECT_GT(marker.r, 0.8f) << "the orange marker";
    EXPECT_LT(marker.b, 0.4f);
    // The offsets added to the centres are plain pixels, so they hold for this window size and HUD
    // layout only.
    const Color selected = picture.At(Centre("HUD/SafeArea/BallSwitcher/Panel/Regular") + Vec2{0, 52});
    EXPECT_GT(selected.r, 0.8f) << "the selected ball's yellow ring";
    EXPECT_GT(selected.g, 0.6f);
}

TEST_F(HudPicture, TheLastSecondsAndTheRestartHint) {
    engine.GetInput().ScriptTap(0, Centre("HUD/SafeArea/RestartButton/Panel/Button"));
    Frames(20);
    // Puts the clock 5.9 seconds short of the limit: with a limit of 60 it would be set to 54.1.
    // The tap comes first, so one picture, 22 frames after it, can show both the hint and the
    // warning.
    game->SetStageTime(game->stageBonusTimeLimit - 5.9f);
    Frames(2);
    Shot("hud-last-seconds.png");
    const Color warning = picture.At(Centre("HUD/SafeArea/StageClock/Panel/Warning") + Vec2{0, 24});
    EXPECT_GT(warning.r, 0.8f) << "the red warning pops behind the clock";
    EXPECT_LT(warning.g, 0.5f);
    const Vec2 hint = Centre("HUD/SafeArea/RestartButton/Tip");
    EXPECT_LT(picture.At(hint + Vec2{-200, 0}).r, 0.3f) << "the hint's dark box";
}

TEST_F(HudPicture, TheMenuShowsTheSettingsOverTheStoppedGame) {
    const Vec2 button = Centre("HUD/SafeArea/MenuButton/Panel/Button");
    engine.GetInput().ScriptTap(0, button);
    Frames(60);
    auto* menu = engine.ActiveScene().FindFirst<GameMenu>();
    ASSERT_TRUE(menu && menu->IsOpen());
    Shot("hud-menu.png");
    Vec2 c[4];
    engine.ActiveScene().Find("HUD/GameMenu/Panel")->GetComponent<RectTransform>()->GetScreenCorners(c);
    // Three pixels in from the left edge lands on the frame; the later sample, fifteen pixels in,
    // is already past it.
    const Color border = picture.At(c[0] + Vec2{3, 200});
    EXPECT_GT(border.r, 0.8f) << "the menu's yellow frame";
    EXPECT_GT(border.g, 0.7f);
    // In the margin left of the rows, halfway up (the rows themselves are labels, bars and boxes).
    const Color inner = picture.At(Vec2{c[0].x + 15, (c[0].y + c[2].y) * 0.5f});
    EXPECT_LT(inner.r, 0.3f) << "the dark inside of the menu";
}
} // namespace
