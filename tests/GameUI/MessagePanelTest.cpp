// The message box: showing a text with its sound behind a touch blocker, dismissing it with its
// button (only once it is fully up), and hiding it from the game.
#include "GameUI/MessagePanel.h"

#include "Platform/Assets.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/EventSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Loads the shipped message panel under a bare canvas, without a game around it. The tests call
// Show() and Hide() directly, send taps through the input system and run frames of 1/60 s to let
// the box grow or shrink.
class UIMessagePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before LoadJson(), which looks up "ui/message-panel" in this directory.
        Assets::SetDataDir(std::filesystem::path(KICKRANGE_SOURCE_DIR) / "data");
        AudioSystem::ClearPlayLog();
        engine.GetInput().SetScreenSize(1080, 1920);
        Json doc = {
            {"name", "test"},
            {"objects", Json::array({{{"name", "HUD"},
                                      {"components", Json::array({{{"type", "Canvas"}}})},
                                      {"children", Json::array({{{"template", "ui/message-panel"}}})}}})}};
        SceneLoader::LoadJson(engine.ActiveScene(), doc, "test");
        panel = engine.ActiveScene().Find("HUD/MessagePanel")->GetComponent<MessagePanel>();
    }
    // The assets are shared by the whole test program, so they are dropped here and do not leak
    // into the next test.
    void TearDown() override { Assets::Clear(); }
    void Frames(int n) { engine.RunFrames(n, 1.0f / 60); }
    // Worked out anew at each call from the button's current rectangle, because the box changes
    // while it is being shown.
    Vec2 ButtonCentre() const {
        ScreenRect r = panel->dismissButton->GetComponent<RectTransform>()->GetScreenRect();
        return {r.X + r.Width / 2, r.Y + r.Height / 2};
    }
    int Plays(const char* clip) const {
        int n = 0;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            n += r.Clip == clip ? 1 : 0;
        return n;
    }

    Engine engine;
    MessagePanel* panel = nullptr;
};

TEST_F(UIMessagePanel, StartsHiddenAndLetsTouchesThrough) {
    ASSERT_TRUE(panel && panel->Panel() && panel->messageText && panel->dismissButton && panel->blocker);
    EXPECT_FALSE(panel->IsVisible);
    EXPECT_TRUE(panel->Panel()->IsHidden());
    // The middle of the 1080 x 1920 screen, where a blocker left on would take the touch.
    EXPECT_EQ(EventSystem::Get().HitTest({540, 960}), nullptr);
}

TEST_F(UIMessagePanel, ShowsTheTextWithItsSoundAndBlocksTheGame) {
    panel->Show("Hit the red targets first!", AudioClip::Load("beep"));
    EXPECT_EQ(panel->messageText->GetText(), "Hit the red targets first!");
    EXPECT_EQ(Plays("beep"), 1);
    EXPECT_TRUE(panel->IsVisible);
    EXPECT_TRUE(panel->Panel()->IsShowing());
    // Anywhere outside the box the blocker takes the touch.
    EXPECT_EQ(EventSystem::Get().HitTest({20, 20}), panel->gameObject());
    Frames(20);
    EXPECT_TRUE(panel->Panel()->IsShown());

    // A second Show() while the box is up replaces the text in place. Without a clip nothing is
    // played, so the count stays at 1.
    panel->Show("Again, without a sound");
    EXPECT_EQ(Plays("beep"), 1);
    EXPECT_EQ(panel->messageText->GetText(), "Again, without a sound");
}

TEST_F(UIMessagePanel, TheDismissButtonClosesItOnceItIsFullyUp) {
    panel->Show("Ready?");
    // While the box grows it catches nothing: an early tap lands on the blocker.
    engine.GetInput().ScriptTap(0, ButtonCentre());
    // A single frame after Show(), so the box is still growing when the tap arrives.
    Frames(1);
    EXPECT_TRUE(panel->IsVisible);
    Frames(20);
    engine.GetInput().ScriptTap(0, ButtonCentre());
    Frames(1);
    EXPECT_FALSE(panel->IsVisible);
    // The blocker goes off in the same frame as the dismissal, while the box is still shrinking.
    // The game gets its touches back without waiting for the animation.
    EXPECT_FALSE(panel->blocker->Enabled());
    EXPECT_TRUE(panel->Panel()->IsHiding());
    Frames(10);
    EXPECT_TRUE(panel->Panel()->IsHidden());
    // Once hidden, the box's object is switched off as well, and not merely scaled away.
    EXPECT_FALSE(panel->Panel()->gameObject()->ActiveSelf());
    EXPECT_EQ(EventSystem::Get().HitTest({20, 20}), nullptr);
}

TEST_F(UIMessagePanel, TheGameCanHideItToo) {
    panel->Show("Stage restarts");
    // Five frames are far fewer than the twenty the other tests give the box to come up. Hide()
    // does not depend on the button and need not wait for that.
    Frames(5);
    panel->Hide();
    EXPECT_FALSE(panel->IsVisible);
    EXPECT_FALSE(panel->blocker->Enabled());
    Frames(10);
    EXPECT_TRUE(panel->Panel()->IsHidden());
}
} // namespace
