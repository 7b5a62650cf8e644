// The shipped HUD in a running game: the manager and the scoring system reach the screen through it.
// The clapperboard reveals the scene, stage scripts show messages and announcements, hits raise popups,
// the combo meter follows the scoring system and a stage restart clears the screen.
#include "Core/GameTestScene.h"

#include "GameUI/Announcer.h"
#include "GameUI/Clapperboard.h"
#include "GameUI/ComboDisplay.h"
#include "GameUI/MessagePanel.h"
#include "GameUI/ScorePopup.h"
#include "GameUI/ScreenFeedback.h"
#include "Platform/Audio/AudioListener.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/SceneLoader.h"

namespace {
namespace fs = std::filesystem;

// Start comes first in each test, since it builds the scene and fills the pointers below. Tests
// that score hits then call StartStage, so that the hits land in a running stage.
class UIGameFeedback : public GameSceneTest {
protected:
    void Start(const std::string& script = Scripts::Survival, bool hudBeforeManager = true) {
        // The game's own screen templates and sounds, in this test's data folder.
        for (const char* folder : {"templates", "sounds"})
            fs::create_directory_symlink(fs::path(KICKRANGE_SOURCE_DIR) / "data" / folder, dir / folder);
        // The flag and the listener volume are static and outlive a test, so they are set before
        // the scene is built.
        Clapperboard::FirstAppStart = false;
        AudioListener::SetVolume(1);
        AudioSystem::ClearPlayLog();
        // The HUD comes before or after the manager in a scene file; either way the start-up reveal shows.
        auto hud = [](Scene& s) {
            Json doc = {
                {"name", "hud"},
                {"objects", Json::array({{{"template", "ui/clapperboard"}}, {{"template", "ui/hud"}}})}};
            SceneLoader::LoadJson(s, doc, "hud");
        };
        (hudBeforeManager ? beforeManager : afterManager) = hud;
        // The HUD hook has to be in place by now, because Build is what runs it, before or after
        // the manager is made.
        Build(GameMode::Survival, {script});
        scoring->popupTemplate = Assets::Template("ui/popup-score");
        scoring->dukatsTemplate = Assets::Template("ui/popup-dukats");
        scoring->timeTemplate = Assets::Template("ui/popup-time");
        GameObject* ui = engine->ActiveScene().CreateObject("UIAudio");
        gm->uiAudio = ui->AddComponent<AudioSource>();
        gm->uiAudio->PlayOnAwake = false;
        gm->sndClick = AudioClip::Load("click");
        Scene& s = engine->ActiveScene();
        board = s.FindFirst<Clapperboard>();
        meter = s.FindFirst<ComboDisplay>();
        messages = s.FindFirst<MessagePanel>();
        announcer = s.FindFirst<Announcer>();
        ASSERT_TRUE(board && meter && messages && announcer);
    }
    void StartStage() {
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // No spawn falls due within a test at this delay, and the limit of 1000 leaves the stage
        // times the tests set far from a loss on time.
        gm->SetSpawnDelay(1e9f);
        gm->stageBonusTimeLimit = 1000;
    }
    // Sets the stage clock directly instead of running frames, so the gap between two hits is
    // exact whatever the frame length.
    void HitAt(float stageTime, int points = 10) {
        gm->SetStageTime(stageTime);
        scoring->AddScore(points, 0, 1, {0, 1, 5}, 0, 0);
    }
    // Searches the scene afresh on each call. Popups go away as frames run, so a returned list
    // should not be kept across Frames.
    std::vector<ScorePopup*> Popups() {
        std::vector<ScorePopup*> out;
        engine->ActiveScene().FindAll(out);
        return out;
    }
    // Looks at the current announcement for up to 40 frames and stops on the match without running
    // another, so Current() is still that announcement afterwards. Earlier captions are passed
    // over, so ask for them in the order they appear.
    bool Announced(const std::string& caption) {
        for (int i = 0; i < 40; ++i) {
            if (announcer->Current() && announcer->Current()->Caption == caption) return true;
            Frames(1);
        }
        return false;
    }

    Clapperboard* board = nullptr;
    ComboDisplay* meter = nullptr;
    MessagePanel* messages = nullptr;
    Announcer* announcer = nullptr;
};

// The parameter is hudBeforeManager: true loads the HUD ahead of the manager.
class UIGameFeedbackOrder : public UIGameFeedback, public ::testing::WithParamInterface<bool> {};

TEST_P(UIGameFeedbackOrder, TheManagerRevealsTheSceneBehindTheClapperboard) {
    Start(Scripts::Survival, GetParam());
    EXPECT_EQ(&gm->Feedback(), engine->ActiveScene().FindFirst<ScreenFeedback>());
    EXPECT_TRUE(board->IsAnimating()) << "closed at once, now opening";
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0);
    Frames(8);
    EXPECT_FALSE(board->IsAnimating());
    EXPECT_FALSE(board->TopClapper->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

INSTANTIATE_TEST_SUITE_P(HudBeforeAndAfterTheManager, UIGameFeedbackOrder, ::testing::Bool());

TEST_F(UIGameFeedback, HitsRaisePopupsAnnouncementsAndTheComboMeter) {
    Start();
    StartStage();
    EXPECT_TRUE(meter->Panel()->IsVisible()) << "combos count in this stage";
    // Five hits at 0.5 to 2.5, half a second apart, bring the multiplier to 2. The meter writes it
    // as 2x, the announcement as x2.
    for (int hit = 1; hit <= 5; ++hit)
        HitAt(hit * 0.5f);
    Frames(1);
    EXPECT_EQ(meter->comboLabel->GetText(), "COMBO\n2x");
    EXPECT_TRUE(Announced("FIRST HIT!"));
    EXPECT_TRUE(Announced("COMBO\nx2"));

    std::vector<ScorePopup*> popups = Popups();
    ASSERT_FALSE(popups.empty());
    EXPECT_TRUE(popups[0]->Started());
    EXPECT_EQ(popups[0]->mainText->GetText(), "+10");

    // Bonus popups: points after the coins, then the seconds.
    HitAt(3, 30);
    // The last two arguments are the coins and the seconds, expected as +50 and +3s. With the
    // points popup first, three popups have two gaps of three frames, hence six frames.
    scoring->AddScore(20, 0, 1, {1, 1, 5}, 50, 3);
    Frames(6); // one hit's popups every third frame
    bool coins = false, seconds = false;
    for (ScorePopup* p : Popups()) {
        coins = coins || p->mainText->GetText() == "+50";
        seconds = seconds || p->mainText->GetText() == "+3s";
    }
    EXPECT_TRUE(coins);
    EXPECT_TRUE(seconds);

    // The stage restarts: popups and the message go.
    gm->ShowMessage("Again!");
    EXPECT_TRUE(gm->IsMessageVisible());
    gm->RestartStage();
    // The popups are looked for one frame after the restart, not straight after the call.
    Frames(1);
    EXPECT_TRUE(Popups().empty());
    EXPECT_FALSE(gm->IsMessageVisible());
}

TEST_F(UIGameFeedback, TheMeterStaysAwayInStagesWithoutCombos) {
    // The long wait keeps the script's sequence from finishing during the test.
    Start("Combo Off\nSequence start:\n\tWait 1000\n");
    StartStage();
    Frames(10);
    EXPECT_TRUE(meter->Panel()->IsHidden());
    // The same five hits that give 2x in a stage with combos, so an empty label cannot come from
    // too few hits.
    for (int hit = 1; hit <= 5; ++hit)
        HitAt(hit * 0.5f);
    Frames(1);
    EXPECT_EQ(meter->comboLabel->GetText(), "") << "not following the combo";
}

TEST_F(UIGameFeedback, AScriptMessageWaitsForTheDismissButtonWhichClicks) {
    Start();
    StartStage();
    ASSERT_TRUE(gm->ShowMessage("Kick the ball!"));
    EXPECT_EQ(messages->messageText->GetText(), "Kick the ball!");
    Frames(10);
    // Pressed directly, with no pointer tap, so the button's place on the screen plays no part.
    messages->dismissButton->Press();
    EXPECT_FALSE(gm->IsMessageVisible());
    int clicks = 0;
    for (const AudioRecord& r : AudioSystem::PlayLog())
        clicks += r.Clip == "click";
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIGameFeedback, AStageTitleCarriesTheSoundOfPlay) {
    Start();
    gm->AnnounceWithSound("Stage 3", {1, 1, 1, 1}, "Play", 1.5f);
    ASSERT_TRUE(Announced("Stage 3"));
    int whooshes = 0;
    // The expected clip comes from the announcer's own lookup for "Play", and counting just
    // one-shots leaves out sounds started in other ways.
    for (const AudioRecord& r : AudioSystem::PlayLog())
        whooshes += r.Call == AudioCall::PlayOneShot && r.Clip == Announcer::GetSoundFor("Play")->Name;
    EXPECT_EQ(whooshes, 1);
    EXPECT_FLOAT_EQ(announcer->Current()->Length, 1.5f);
}
} // namespace
