// The shipped range's stage-end panel with an announcement coming while it is up, on phone screens
// held upright and on landscape ones: the announcement never stands over the panel's title, stars
// or buttons. Upright it stands above the panel; on a landscape screen, where the campaign's tall
// panel leaves no room above it, it waits until the panel closes. The pictures are kept in the build
// tree (screenshots/). The goal line under the stage's title: an announcement at the stage start never
// stands over it either.
#include "Content/ShippedGame.h"
#include "GameUI/Announcer.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "HiddenDisplay.h"
#include "HiddenWindow.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/UI/Text.h"
#include "ProgressionScene/PlayTracking.h"
#include "Scoring/ScoringSystem.h"

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
struct Screen {
    int Width, Height;
    bool Above; // the announcement must stand above the panel; else it may wait until the panel closes
};

ScreenRect RectOf(const GameObject& o) {
    return o.GetComponent<RectTransform>()->GetScreenRect();
}

// The picture's pixels of the announcement's colour (magenta, which nothing else on screen is).
struct Picture {
    bool Load(const fs::path& png) {
        unsigned char* d = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        if (!d) return false;
        px.assign(d, d + static_cast<size_t>(w * h * 3));
        stbi_image_free(d);
        return true;
    }
    bool Magenta(int x, int y) const { // from the bottom left
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
        return px[i] > 200 && px[i + 1] < 90 && px[i + 2] > 200;
    }
    bool Cyan(int x, int y) const {
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
        return px[i] < 90 && px[i + 1] > 200 && px[i + 2] > 200;
    }
    // The box around the pixels of a colour inside r (empty when there are none).
    template <class Test> ScreenRect Ink(const ScreenRect& r, Test test) const {
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = std::max(0, int(r.Y)); y < std::min(h, int(r.Y + r.Height)); ++y)
            for (int x = std::max(0, int(r.X)); x < std::min(w, int(r.X + r.Width)); ++x)
                if (test(x, y)) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return {0, 0, 0, 0};
        return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
    }
    int MagentaIn(const ScreenRect& r) const {
        int count = 0;
        for (int y = std::max(0, int(r.Y)); y < std::min(h, int(r.Y + r.Height)); ++y)
            for (int x = std::max(0, int(r.X)); x < std::min(w, int(r.X + r.Width)); ++x)
                count += Magenta(x, y);
        return count;
    }
    int w = 0, h = 0, n = 0;
    std::vector<unsigned char> px;
};
// A returning player's fresh save (past the first run), for one screen's run.
fs::path ReturningPlayersSave(const char* name) {
    const fs::path save = FreshShippedSave(name);
    UserData::SetInt("account.firstRun", 0);
    PlayTracking::Reset();
    return save;
}

// The shipped scene in a hidden window of the screen's size; false (with why) without OpenGL.
bool OpenShippedScene(Engine& engine, const Screen& screen, const char* scene, std::string& why) {
    auto fe = OpenHiddenWindow(screen.Width, screen.Height, why);
    if (!fe) return false;
    engine.SetFrontEnd(std::move(fe));
    UseShippedData(engine);
    engine.GetInput().SetScreenSize(screen.Width, screen.Height);
    engine.LoadSceneNow(scene);
    return true;
}
} // namespace

TEST(EndPanelAnnouncement, StandsAboveThePanelOrWaitsForItToClose) {
    HiddenDisplay none;
    const std::string caption = "A bomb wrecks the whole stack"; // the longest text the game announces
    for (const char* scene : {"range", "survival"})
        for (Screen screen : {Screen{1080, 1920, true}, Screen{720, 1280, true}, Screen{1280, 720, false},
                              Screen{800, 600, false}}) {
            const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
            SCOPED_TRACE(std::string(scene) + " " + size);
            const fs::path save = ReturningPlayersSave("end-announcement");
            Engine engine;
            std::string why;
            if (!OpenShippedScene(engine, screen, scene, why))
                GTEST_SKIP() << "no offscreen OpenGL here: " << why;
            GameManager* game = GameManager::Existing();
            ASSERT_TRUE(game);
            PlayUntilTheFirstStageRuns(engine, *game);
            // The campaign stage fails out of balls; the survival stage passes its score: either way
            // the stage's end panel comes up.
            if (std::string(scene) == "survival")
                engine.ActiveScene().FindFirst<ScoringSystem>()->AddScore(game->scoreStageTarget + 1, 1, 0,
                                                                          {}, 0, 0);
            else
                game->SetBalls(0, 0);
            for (int i = 0; i < 600 && game->StageActive(); ++i)
                engine.Step(1.0f / 60.0f);
            ASSERT_FALSE(game->StageActive());
            engine.RunFrames(90);
            DynamicUI* panel = nullptr;
            std::vector<const GameObject*> parts; // what must stay clear: title, stars, buttons
            if (auto* p = engine.ActiveScene().FindFirst<StageEndPanel>();
                p && std::string(scene) == "range") {
                panel = p->Panel();
                parts = {p->title->gameObject(), p->starsBackground.Get(), p->retry->gameObject(),
                         p->next->gameObject()};
            } else if (auto* q = engine.ActiveScene().FindFirst<SurvivalStageEndPanel>()) {
                panel = q->Panel();
                parts = {q->nextStageButton->gameObject(), q->shopButton->gameObject()};
                for (Transform* child : panel->transform()->Children())
                    if (child->Owner()->Name() == "Title") parts.push_back(child->Owner());
            }
            ASSERT_TRUE(panel && panel->IsVisible());
            Announcer::Display(caption, Color{1, 0, 1, 1}, nullptr, 3);
            Announcer::Display("Stale", Color{1, 0, 1, 1}, nullptr, 0.5f); // over before the panel closes
            engine.RunFrames(60);
            const fs::path dir = fs::path(KICKRANGE_BINARY_DIR) / "screenshots";
            fs::create_directories(dir);
            const fs::path png = dir / ("end-panel-announcement-" + std::string(scene) + "-" + size + ".png");
            ASSERT_TRUE(SaveScreenshot(png.string()));
            Picture picture;
            ASSERT_TRUE(picture.Load(png));

            for (const GameObject* part : parts)
                if (part->ActiveInHierarchy()) {
                    EXPECT_EQ(picture.MagentaIn(RectOf(*part)), 0) << part->Name();
                }
            const ScreenRect box = RectOf(*panel->gameObject());
            const ScreenRect abovePanel{0, box.Y + box.Height, float(screen.Width), float(screen.Height)};
            const ScreenRect everywhere{0, 0, float(screen.Width), float(screen.Height)};
            const bool shown = picture.MagentaIn(everywhere) > 0;
            if (screen.Above) {
                EXPECT_TRUE(shown) << "upright there is room above the panel";
            }
            if (shown) {
                EXPECT_GT(picture.MagentaIn(abovePanel), 500) << "the player reads it above the panel";
                EXPECT_EQ(picture.MagentaIn(everywhere), picture.MagentaIn(abovePanel)) << "all of it";
            } else {
                // The panel's button closes it; the announcement comes then.
                ASSERT_TRUE(TapElement(engine, parts[parts.size() > 2 ? 2 : 0]->Path()));
                bool came = false, staleCame = false;
                for (int i = 0; i < 300; ++i) {
                    engine.Step(1.0f / 60.0f);
                    const Announcement* a = Announcer::Instance()->Incoming();
                    came = came || (a && a->Caption == caption);
                    staleCame = staleCame || (a && a->Caption == "Stale");
                }
                EXPECT_TRUE(came);
                EXPECT_FALSE(staleCame) << "its moment had passed";
            }
            fs::remove_all(save);
        }
}

// The stage's opening announcement (its title, the tutorial's hint) and the goal line under it are
// read together: the goal line stands below the announcement's text, on every screen shape.
TEST(GoalLineUnderTheTitle, AnAnnouncementAtTheStageStartLeavesTheGoalLineClear) {
    HiddenDisplay none;
    for (Screen screen : {Screen{1280, 720, false}, Screen{800, 600, false}, Screen{2520, 1080, false},
                          Screen{720, 1280, false}}) {
        const std::string size = std::to_string(screen.Width) + "x" + std::to_string(screen.Height);
        SCOPED_TRACE(size);
        const fs::path save = ReturningPlayersSave("goal-under-title");
        Engine engine;
        std::string why;
        if (!OpenShippedScene(engine, screen, "range", why))
            GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        GameManager* game = GameManager::Existing();
        ASSERT_TRUE(game);
        PlayUntilTheFirstStageRuns(engine, *game);
        GameObject* goal = engine.ActiveScene().Find("HUD/GoalLine/Panel/Text");
        ASSERT_TRUE(goal);
        ASSERT_TRUE(engine.ActiveScene().Find("HUD/GoalLine/Panel")->GetComponent<DynamicUI>()->IsVisible());
        goal->GetComponent<Text>()->Color = Color{0, 1, 1, 1};
        Announcer::Display("Into the garden!", Color{1, 0, 1, 1}, nullptr, 3);
        engine.RunFrames(30);
        const fs::path dir = fs::path(KICKRANGE_BINARY_DIR) / "screenshots";
        fs::create_directories(dir);
        const fs::path png = dir / ("goal-under-title-" + size + ".png");
        ASSERT_TRUE(SaveScreenshot(png.string()));
        Picture picture;
        ASSERT_TRUE(picture.Load(png));
        const ScreenRect everywhere{0, 0, float(screen.Width), float(screen.Height)};
        const ScreenRect title = picture.Ink(everywhere, [&](int x, int y) { return picture.Magenta(x, y); });
        const ScreenRect line = picture.Ink(RectOf(*goal), [&](int x, int y) { return picture.Cyan(x, y); });
        ASSERT_GT(title.Height, 0) << "the announcement shows";
        ASSERT_GT(line.Height, 0) << "the goal line shows";
        EXPECT_LT(line.Y + line.Height, title.Y) << "the goal line's text stands wholly below the title's";
        fs::remove_all(save);
    }
}
