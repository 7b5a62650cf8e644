// The shipped screen-feedback templates load, their references land where they should, and they do
// their job: the clapperboard covers any screen when closed and none of it when open, every name the
// game announces exists, popups run their course.
#include "GameUI/Announcer.h"
#include "GameUI/Clapperboard.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/ScorePopup.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/StarsRatingController.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/Canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// Places the shipped UI templates in a fresh engine scene and checks the references and behaviour
// they come out with. Place wraps a template name in a small scene document and loads it like a
// scene file; the popup test instantiates its templates directly instead. Tests then change state
// through the components and run engine frames, since animations, popup lifetimes and star notes
// are checked after frames have passed. Assets, the clapperboard, the announcer and the audio play
// log are reached through static calls, so the order of placing, clearing and destroying matters.
class UITemplates : public ::testing::Test {
protected:
    // FirstAppStart belongs to the class, not to a board, so it is given a known value before a
    // test places anything.
    void SetUp() override {
        Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
        Clapperboard::FirstAppStart = false;
    }
    void TearDown() override { Assets::Clear(); }

    // As a scene file would place it: {"template": name} under `parent` (top level when empty).
    GameObject* Place(const std::string& name, const std::string& parent = "") {
        Json object = {{"template", name}};
        Json doc = {{"name", "test"}, {"objects", Json::array()}};
        // Under a parent name the template becomes the child of a new Canvas object; two calls
        // with the same parent name make two such objects.
        if (parent.empty()) {
            doc["objects"].push_back(object);
        } else {
            doc["objects"].push_back({{"name", parent},
                                      {"components", Json::array({{{"type", "Canvas"}}})},
                                      {"children", Json::array({object})}});
        }
        // The count of roots before the load is the index of the root the load adds. For the third
        // call in one test it is 2, and at(2) throws if nothing was added.
        size_t before = engine.ActiveScene().Roots().size();
        SceneLoader::LoadJson(engine.ActiveScene(), doc, name);
        GameObject* root = engine.ActiveScene().Roots().at(before);
        // Callers get the template's own object in both cases, never the canvas made to hold it.
        return parent.empty() ? root : root->transform().GetChild(0)->Owner();
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own engine.
    Engine engine;
};

TEST_F(UITemplates, EveryShippedTemplateLoads) {
    const fs::path dir = fs::path(KICKRANGE_SOURCE_DIR) / "data" / "templates" / "ui";
    int count = 0;
    for (auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        // A file clapperboard.json gives the name "ui/clapperboard".
        const std::string name = "ui/" + entry.path().stem().string();
        SCOPED_TRACE(name);
        // A capture per template keeps the counts below to what this one logged.
        LogCapture log;
        EXPECT_NO_THROW(Place(name, "Canvas"));
        // The text shown on failure is the first captured line of whatever level, so it may be a
        // line before the error.
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].Text);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        ++count;
    }
    // An empty or moved folder would pass the loop without testing anything; this minimum catches
    // that.
    EXPECT_GE(count, 5);
}

TEST_F(UITemplates, TheClapperboardCoversAnyScreenClosedAndNoneOfItOpen) {
    struct Screen {
        int Width, Height;
    } screens[] = {{1080, 1920}, {1280, 720}, {720, 720}, {1170, 2532}};
    for (auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.Width << " x " << s.Height);
        // The size is set before the board is placed, so the board meets this screen from the
        // start.
        engine.GetInput().SetScreenSize(s.Width, s.Height);
        Place("ui/clapperboard");
        Clapperboard* board = Clapperboard::Instance();
        ASSERT_TRUE(board);
        ASSERT_TRUE(board->TopClapper && board->BottomClapper && board->Blocker && board->Icon &&
                    board->Label);
        // Pure geometry: whether a bar is active plays no part here.
        auto covered = [&](Vec2 p) {
            return board->TopClapper->ContainsScreenPoint(p) || board->BottomClapper->ContainsScreenPoint(p);
        };
        // Here a bar counts only while it is active, so an open board may pass either by moving
        // its bars away or by switching them off.
        auto touched = [&](Vec2 p) {
            return (board->TopClapper->gameObject()->ActiveInHierarchy() &&
                    board->TopClapper->ContainsScreenPoint(p)) ||
                   (board->BottomClapper->gameObject()->ActiveInHierarchy() &&
                    board->BottomClapper->ContainsScreenPoint(p));
        };
        const int steps = 16;
        Clapperboard::FullClose();
        // Both ends are included, giving 17 x 17 points with the screen's edges and corners among
        // them: on a width of 1080, i = 16 lands on x = 1080 itself.
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                Vec2 p{s.Width * i / float(steps), s.Height * j / float(steps)};
                EXPECT_TRUE(covered(p)) << "closed, uncovered at " << p.x << ", " << p.y;
            }
        // The close starts from the open angle: the bars lie outside the screen.
        Clapperboard::Close();
        // One frame lets the close begin; many more would bring the bars onto the screen and fail
        // the grid below.
        engine.RunFrames(1);
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; j <= steps; ++j) {
                // These points are the centres of 17 cells, so none lies on an edge, where a bar
                // just outside might still touch. On a width of 1080 they run from about 31.8 to
                // 1048.2.
                Vec2 p{s.Width * (i + 0.5f) / float(steps + 1), s.Height * (j + 0.5f) / float(steps + 1)};
                EXPECT_FALSE(covered(p)) << "open, covered at " << p.x << ", " << p.y;
            }
        Clapperboard::FullOpen();
        EXPECT_FALSE(touched({s.Width / 2.0f, s.Height / 2.0f}));
        // The engine is shared by the four sizes, so the old board has to go before the next one
        // is placed and looked up through Instance().
        engine.ActiveScene().DestroyAll();
    }
}

TEST_F(UITemplates, TheAnnouncerKnowsEveryNameTheGameAnnounces) {
    GameObject* o = Place("ui/announcer", "HUD");
    Announcer* a = o->GetComponent<Announcer>();
    ASSERT_TRUE(a);
    EXPECT_EQ(Announcer::Instance(), a);
    // Labels and groups are parallel lists of two: index 0 belongs to PopIn and index 1 to Steady.
    // The sizes are asserted because the lines below index into them.
    ASSERT_EQ(a->labels.size(), 2u);
    ASSERT_EQ(a->cgroups.size(), 2u);
    EXPECT_EQ(a->labels[0]->gameObject(), o->transform().Find("PopIn")->Owner());
    EXPECT_EQ(a->cgroups[1]->gameObject(), o->transform().Find("Steady")->Owner());
    EXPECT_TRUE(a->announcerSource);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(a->labels[i]->Enabled()) << "nothing shows before the first announcement";
        EXPECT_GT(a->labels[i]->OutlineWidth, 0);
        EXPECT_EQ(a->labels[i]->Style, FontStyle::Bold);
    }
    std::vector<std::string> names = {
        "Play",        "BonusLevel", "FirstBlood", "WinStagePerfected", "WinStageRegular",
        "StageFailed", "WaveFailed"};
    for (int i = 1; i <= 5; ++i)
        names.push_back("Combo" + std::to_string(i));
    // Kill names start at 2, so with seven fixed names and five combos the list holds 17.
    for (int i = 2; i <= 6; ++i)
        names.push_back("Kill" + std::to_string(i));
    LogCapture log;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        Announcer::DisplayStock(n);
        EXPECT_TRUE(Announcer::GetSoundFor(n)) << "every stock announcement has its sound";
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // No frame has run since the first DisplayStock, so the whole list is still waiting. A
    // RunFrames inside the loop would break this count.
    EXPECT_EQ(a->QueueLength(), names.size());
    // Six frames of 0.1 s make 0.6 s, after which the Steady label must show its text; "Play" was
    // the first name queued.
    engine.RunFrames(6, 0.1f);
    ASSERT_TRUE(a->Current());
    EXPECT_EQ(a->labels[1]->GetText(), "GO!");
}

TEST_F(UITemplates, PopupsShowTheirTextAndGoAway) {
    struct Case {
        const char* Template;
        // Chooses the start call: StartWithTime when true, StartWithDukats when false.
        bool Time;
        const char* Text;
        bool Icon;
    } cases[] = {{"ui/popup-score", false, "+50 x3", false},
                 {"ui/popup-dukats", false, "+50 x3", true},
                 {"ui/popup-time", true, "+5s", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.Template);
        GameObject* o = engine.ActiveScene().Instantiate(*Assets::Template(c.Template), Vec3{0, 1, 5},
                                                         Rotations::Identity());
        // The popup destroys its own object, so the raw pointers o and p must not be used after
        // the frames have run; the handle can still be asked.
        Handle<GameObject> alive(o);
        auto* p = o->GetComponent<ScorePopup>();
        ASSERT_TRUE(p && p->mainText && p->shadowMesh);
        EXPECT_EQ(bool(p->auxIcon), c.Icon);
        // A reference left on the template's own label would have another parent, and the popup
        // would write its text there.
        EXPECT_EQ(p->mainText->gameObject()->transform().Parent(), &o->transform()) << "points at the copy";
        if (c.Time)
            p->StartWithTime(5, 0, nullptr);
        else
            p->StartWithDukats(150, 0, nullptr, 3);
        // The amount passed in is the total: 150 with a multiplier of 3 reads "+50 x3", as 150 / 3
        // = 50.
        EXPECT_EQ(p->mainText->GetText(), c.Text);
        EXPECT_EQ(p->shadowMesh->GetText(), c.Text);
        // 61 frames of 1/30 s come to about 2.03 s, so a popup made to last longer than that needs
        // more frames here.
        engine.RunFrames(61, 1.0f / 30);
        EXPECT_FALSE(alive);
    }
}
} // namespace

TEST_F(UITemplates, TheEndPanelsReachEveryPartTheyDriveInsideThemselves) {
    // Climbs from the part towards the top until it meets root. The root counts as inside itself,
    // and a null part gives false, so an unset reference fails the check.
    auto insideObject = [](GameObject* root, GameObject* part) {
        for (Transform* t = part ? &part->transform() : nullptr; t; t = t->Parent())
            if (t->Owner() == root) return true;
        return false;
    };
    auto inside = [&](GameObject* root, Component* part) {
        return part && insideObject(root, part->gameObject());
    };
    GameObject* end = Place("ui/stage-end-panel", "Canvas");
    auto* p = end->GetComponent<StageEndPanel>();
    ASSERT_TRUE(p);
    // The list type is spelt out because the pointers are of different component types, from which
    // a bare brace list could not deduce one.
    for (Component* c :
         std::initializer_list<Component*>{p->title.Get(), p->retry.Get(), p->next.Get(), p->dukatLabel.Get(),
                                           p->titleAnimation.Get(), p->Panel()})
        EXPECT_TRUE(inside(end, c));
    for (GameObject* o : {p->starsBackground.Get(), p->starsForeground.Get(), p->adIcon.Get()})
        EXPECT_TRUE(insideObject(end, o));
    ASSERT_EQ(p->starAnimation.size(), 3u);
    for (auto& star : p->starAnimation) {
        EXPECT_TRUE(inside(end, star.Get()));
        EXPECT_TRUE(star && star->GetComponent<AudioSource>()) << "each star has its sound";
    }
    // The ad mark sits on the retry button it prices.
    EXPECT_TRUE(insideObject(p->retry->gameObject(), p->adIcon.Get()));

    GameObject* survival = Place("ui/survival-end-panel", "Canvas");
    auto* s = survival->GetComponent<SurvivalStageEndPanel>();
    ASSERT_TRUE(s);
    EXPECT_TRUE(inside(survival, s->nextStageButton.Get()) && inside(survival, s->shopButton.Get()));
    EXPECT_TRUE(inside(survival, s->Panel()));

    GameObject* over = Place("ui/game-over-popup", "Canvas");
    auto* g = over->GetComponent<GameOverPopup>();
    ASSERT_TRUE(g);
    for (Component* c : std::initializer_list<Component*>{
             g->failReason.Get(), g->dukatAmount.Get(), g->timer.Get(), g->highScoreLabel.Get(),
             g->stageLabel.Get(), g->dukatButton.Get(), g->adButton.Get(), g->declineButton.Get(),
             g->playAgainButton.Get(), g->spinner.Get(), g->gameOverAudio.Get(), g->continuePanel.Get(),
             g->realGameOverPanel.Get(), g->Panel()})
        EXPECT_TRUE(inside(over, c));
    // The offer's buttons are on the offer, the new run on the final panel.
    EXPECT_TRUE(inside(g->continuePanel->gameObject(), g->dukatButton.Get()));
    EXPECT_TRUE(inside(g->continuePanel->gameObject(), g->declineButton.Get()));
    EXPECT_TRUE(inside(g->realGameOverPanel->gameObject(), g->playAgainButton.Get()));
    EXPECT_EQ(g->spinner->Type, ImageType::Filled);

    GameObject* row = Place("ui/star-bar", "Canvas");
    auto* r = row->GetComponent<StarsRatingController>();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Stars.size(), 3u);
    for (auto& star : r->Stars)
        EXPECT_TRUE(star && star->Foreground && inside(row, star->Foreground.Get()));
}

namespace {
// The notes the shipped star bar has rung since the log was last cleared.
std::vector<std::string> Notes() {
    std::vector<std::string> out;
    // Stop calls and sounds from other objects are left out. The source is matched by its path, so
    // renaming the canvas or the bar would leave this list empty.
    for (const AudioRecord& r : AudioSystem::PlayLog())
        if (r.Call != AudioCall::Stop && r.Source == "Canvas/StarBar") out.push_back(r.Clip);
    return out;
}
} // namespace

TEST_F(UITemplates, TheStarBarRingsARisingNoteAsEachStarFillsAndEmptiesSilently) {
    GameObject* row = Place("ui/star-bar", "Canvas");
    row->SetActive(true); // the scoring system shows it on a stage that grades by score
    auto* bar = row->GetComponent<StarsRatingController>();
    ASSERT_TRUE(bar);
    // The bar gets one frame to settle before the first step, and whatever it plays in that frame
    // is cleared away.
    engine.RunFrames(1);
    AudioSystem::ClearPlayLog();
    struct Step {
        float Fill;
        std::vector<std::string> Rings;
    } steps[] = {
        {0.2f, {}},                 // part of the first star
        {1 / 3.0f, {"star-fill1"}}, // the first star is full
        {0.5f, {}},                 // no new star
        {2 / 3.0f, {"star-fill2"}}, // the second
        {1 / 3.0f, {}},             // a grade lost again (more balls used than it allows): silence
        {2 / 3.0f, {"star-fill2"}}, // and won back rings again
        {0.0f, {}},                 // a new stage empties the bar
        {1.0f, {"star-fill3"}},     // a jump over all three rings the star it reached, once
        {1.0f, {}},                 // staying full
    };
    // Each step starts from the fill the step before left, so their order is part of the test: 2/3
    // rings after 1/3, while 1/3 after 2/3 does not.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Fill);
        AudioSystem::ClearPlayLog();
        // Setting the fill is not enough; the notes are read after the frame in which the bar has
        // had its turn.
        bar->FillAmount = step.Fill;
        engine.RunFrames(1);
        EXPECT_EQ(Notes(), step.Rings);
    }
}
