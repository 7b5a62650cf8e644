// The shipped progression map drawn in a window (offscreen, no display needed) as the player finds
// it after three kinds of return: one stage played, the gate just opened, and back from survival
// with the campaign completed. The pictures are kept in the build folder to be looked at; the test
// checks that what the start-up placed is on them where the camera puts it.
#include "HiddenWindow.h"
#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"
#include "Targets/InfiniteRoom.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Draws the map from three prepared player histories and looks for expected colours where the
// camera projects chosen objects. A Shot pairs the stars now on record with what was remembered
// before the last stage, and the difference is what the map has to show. The test stores both,
// loads the scene, steps it for the given time, then reads the screenshot back into the fixture's
// pixels for Pixel and ShareAround. The remembered values are static, so they must be set before
// the scene loads and are put back after each test.
constexpr int W = 960, H = 540;

// One history. Name picks the checks in the test body and also goes into the picture's file name
// and the test's name, so renaming a row means changing the branches too.
struct Shot {
    const char* Name;
    // Stage keys without their common prefix, each with the stars earned there.
    std::vector<std::pair<const char*, int>> Records;
    // Selected counts stages from 0, so 4 is range_4, the fifth; -1 stands for the return from
    // survival, where no stage was selected.
    int Selected, StarsBefore, UnlockedBefore;
    bool CompletedBefore;
    // Game time between loading and the picture, which picks the moment of any animation: 1.2
    // seconds are 72 steps.
    float Seconds;
};

class MapScreenshot : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override {
        save = fs::temp_directory_path() / ("kickrange-mapshot-" + std::to_string(getpid()));
        fs::remove_all(save);
        fs::create_directories(save);
        // The data folder is named before the scene list and the layers are loaded.
        Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
        Assets::Clear();
        SceneList::Reload();
        Layers::LoadFromDataDir();
        Files::SetPersistentDataPath(save);
        UserData::ResetForTests();
        std::string why;
        auto fe = OpenHiddenWindow(W, H, why);
        // Skipping keeps the test body from running but not TearDown, which can still remove the
        // folder because save was set first.
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    }
    void TearDown() override {
        PlayTracking::Reset();
        // These statics outlive the fixture; left as the test set them, they would make a later
        // test in this process begin as a return to the map.
        ProgRoomGenerator::firstStart = true;
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    // Takes y from the bottom and flips it to the file's rows: at height 540, y = 0 reads row 539.
    // Callers keep x and y inside the picture.
    Vec3 Pixel(int x, int y) const {
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 3;
        return Vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
    }
    // Share of the pixels around a world point that pass the test.
    template <class F> float ShareAround(const Vec3& world, int radius, F&& test) const {
        // Uses the camera as it stands now, so the engine must not be stepped between the
        // screenshot and this call.
        const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
        int hits = 0, n = 0;
        for (int y = int(s.y) - radius; y <= int(s.y) + radius; ++y)
            for (int x = int(s.x) - radius; x <= int(s.x) + radius; ++x) {
                // Pixels beyond the edge count neither as hits nor in the total, so a point near
                // the border is judged by its visible part.
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                hits += test(Pixel(x, y)) ? 1 : 0;
                ++n;
            }
        // With the whole square off the picture the share is 0, which fails every check that asks
        // for more than some share.
        return n ? float(hits) / n : 0;
    }

    fs::path save;
    Engine engine;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
};

// The limit on blue is what tells gold from white: (1, 0.8, 0.2) passes, (1, 1, 1) does not.
bool Gold(const Vec3& c) {
    return c.x > 0.7f && c.y > 0.55f && c.z < 0.45f;
}
} // namespace

TEST_P(MapScreenshot, ShowsWhatChangedSinceThePlayerLeft) {
    const Shot& shot = GetParam();
    AccountManager::SetFirstRun(false);
    // Writes keys such as progression.levels.range_0, before the map is loaded.
    for (auto& [key, value] : shot.Records)
        UserData::SetInt(std::string("progression.levels.") + key, value);
    UserData::Save();
    // As the game leaves the map for a stage (or survival) and plays it.
    ProgRoomGenerator::firstStart = false;
    PlayTracking::LastSelected = PlayTracking::LastInGameplay = shot.Selected;
    PlayTracking::LastStarsCollected = shot.StarsBefore;
    PlayTracking::LastUnlocked = shot.UnlockedBefore;
    PlayTracking::LastCampaignCompleted = shot.CompletedBefore;
    engine.LoadSceneNow("map");
    for (int i = 0; i < int(shot.Seconds * 60); ++i)
        engine.Step(1.0f / 60.0f);
    const fs::path png = fs::path(KICKRANGE_BINARY_DIR) / (std::string("map-") + shot.Name + ".png");
    ASSERT_TRUE(SaveScreenshot(png.string()));
    int n = 0;
    // Stores the picture's real size in the fixture, where Pixel and ShareAround take it from; the
    // three channels asked for match their three bytes per pixel.
    unsigned char* data = stbi_load(png.string().c_str(), &width, &height, &n, 3);
    ASSERT_TRUE(data);
    pixels.assign(data, data + width * height * 3);
    stbi_image_free(data);
    ASSERT_EQ(width, W);

    Scene& s = engine.ActiveScene();
    ProgRoomGenerator* map = s.FindFirst<ProgRoomGenerator>();
    ASSERT_TRUE(map);
    const std::string name = shot.Name;
    if (name == "first-return") {
        // Stage 1 played with three stars: its stars shine, the arrow points at stage 2.
        ProgressionStageMarker* played = map->MarkerAt(0);
        // Radius 6 gives a square of 13 by 13, 169 pixels, of which at least 51 must be gold.
        EXPECT_GT(ShareAround(played->stars[1]->transform()->Position(), 6, Gold), 0.3f);
        GameObject* next = s.Find("NextLevel/Label");
        ASSERT_TRUE(next && next->ActiveInHierarchy());
        // The share is small because letters cover little of their square: 15 of 289 pixels are
        // enough.
        EXPECT_GT(ShareAround(next->transform().Position(), 8, Gold), 0.05f) << "the yellow label";
    } else if (name == "gate-opened") {
        GameObject* burst = s.Find("GateUnlock/Pivot/Burst");
        ASSERT_TRUE(burst && burst->ActiveInHierarchy());
        EXPECT_GT(ShareAround(burst->transform().Position(), 10, Gold), 0.2f);
    } else {
        InfiniteRoom* entrance = s.FindFirst<InfiniteRoom>();
        // Tests the state before the colours, so an entrance that stayed locked is not reported as
        // a wrongly drawn portal.
        ASSERT_TRUE(entrance && !entrance->locked);
        GameObject* portal = s.Find("Progression/Infinite/Gate/Portal");
        ASSERT_TRUE(portal);
        auto purple = [](const Vec3& c) { return c.z > 0.6f && c.x > 0.3f && c.y < 0.4f; };
        EXPECT_GT(ShareAround(portal->transform().Position() + Vec3{2.5f, -1.5f, 0}, 6, purple), 0.5f);
    }
}

// The second row's stars add up to 3 + 3 + 2 + 2 + 1 = 11 against 10 remembered, so the fifth
// stage's single star is the one that reaches the gate's price. The third has 53 on record against
// 44, with 17, the last of the eighteen stages counted from 0, already unlocked.
INSTANTIATE_TEST_SUITE_P(
    Returns, MapScreenshot,
    ::testing::Values(Shot{"first-return", {{"range_0", 3}}, 0, 0, 0, false, 1.0f},
                      // The range's fifth stage brings its stars to the eleven its gate asks for.
                      Shot{"gate-opened",
                           {{"range_0", 3}, {"range_1", 3}, {"range_2", 2}, {"range_3", 2}, {"range_4", 1}},
                           4,
                           10,
                           4,
                           false,
                           1.2f},
                      Shot{"completed",
                           {{"range_0", 3},
                            {"range_1", 3},
                            {"range_2", 3},
                            {"range_3", 3},
                            {"range_4", 3},
                            {"range_5", 3},
                            {"harbor_0", 3},
                            {"harbor_1", 3},
                            {"harbor_2", 3},
                            {"harbor_3", 3},
                            {"harbor_4", 3},
                            {"harbor_5", 3},
                            {"foundry_0", 3},
                            {"foundry_1", 2},
                            {"foundry_2", 3},
                            {"foundry_3", 3},
                            {"foundry_4", 3},
                            {"foundry_5", 3}},
                           -1,
                           44,
                           17,
                           true,
                           1.0f}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so first-return
        // becomes firstreturn here while the Shot keeps its dash.
        std::string n = info.param.Name;
        std::erase(n, '-');
        return n;
    });
