// The effect display: a primed effect's pick (seven flips on unscaled time, landing on the effect's
// icon), the start it makes, the clock and its colours, and aborts at the end of a stage.
#include "GameEffects/AGameEffect.h"
#include "GameEffects/GameEffectDisplay.h"
#include "GameTestScene.h"
#include "GameUI/Announcer.h"
#include "GameUI/DynamicUI.h"
#include "Platform/UI/Image.h"

#include <set>

namespace {
// One frame at sixty per second, so tick counts read as time: 30 ticks are half a second and 5 *
// 60 are five seconds.
constexpr float Tick = 1.0f / 60.0f;

class EffectDisplay : public GameSceneTest {
protected:
    // Only stores a hook for the display's objects; Build runs it near its end, once the manager
    // exists. The hook captures the icon list by value because it runs after being stored in a
    // member. A test that wants fewer pictures passes its own list.
    void Start(std::vector<std::string> icons = AllIcons()) {
        afterManager = [this, icons](Scene& s) {
            GameObject* root = s.CreateObject("EffectDisplay");
            GameObject* panel = s.CreateObject("Panel", &root->transform());
            panel->AddComponent<DynamicUI>()->StartHidden = true;
            GameObject* slider = s.CreateObject("Slider", &panel->transform());
            auto* sliderUI = slider->AddComponent<DynamicUI>();
            sliderUI->StartHidden = true;
            icon = s.CreateObject("Icon", &slider->transform())->AddComponent<Image>();
            clock = s.CreateObject("Clock", &panel->transform())->AddComponent<Image>();
            clock->Type = ImageType::Filled;
            display = root->AddComponent<GameEffectDisplay>();
            display->iconSlider = sliderUI;
            display->icon = icon;
            display->clockFill = clock;
            display->icons = icons;
            announcer = s.CreateObject("Announcer")->AddComponent<Announcer>();
        };
        Build(GameMode::Survival, {Scripts::Survival});
        ASSERT_GT(FramesUntil([this] { return gm->StageActive(); }), 0);
        // Pushes the manager's next spawn far beyond any test's running time, so targets don't
        // appear by themselves during a pick.
        gm->SetSpawnDelay(1e9f);
        gm->stageBonusTimeLimit = 1000;
    }
    static std::vector<std::string> AllIcons() {
        std::vector<std::string> icons;
        // Builds each path from the factory's icon name, so RapidFire, whose icon is "rapid",
        // gives "effects/rapid".
        for (EffectId id : GameEffectFactory::AllEffects())
            icons.push_back("effects/" + std::string(GameEffectFactory::IconName(id)));
        return icons;
    }
    void Ticks(int n) { engine->RunFrames(n, Tick); }
    // Real seconds from the prime to the effect's start.
    float PickSeconds(AGameEffect* effect) {
        // Steps one tick at a time until the primed effect is the current one. If that effect is
        // already running, no frame passes and the result is 0. If it never starts, the loop gives
        // up after 1000 frames and returns about 16.7 seconds, so callers have to check the result
        // or the current effect.
        gm->PrimeEffect(effect);
        int frames = 0;
        while (gm->CurrentEffect() != effect && frames < 1000) {
            Ticks(1);
            ++frames;
        }
        return frames * Tick;
    }
    static AGameEffect* Effect(EffectId id) { return GameEffectFactory::Instance(id); }

    // Filled in by the hook in Start and owned by the scene, so they are null before Start and
    // must not be used after TearDown.
    GameEffectDisplay* display = nullptr;
    Image* icon = nullptr;
    Image* clock = nullptr;
    Announcer* announcer = nullptr;
};
} // namespace

TEST_F(EffectDisplay, ThePickFlipsSevenTimesAndLandsOnTheEffectsIcon) {
    Start();
    gm->PrimeEffect(Effect(EffectId::RapidFire));
    // The display notices a primed effect during a frame, so EventPicking can be checked only
    // after one tick.
    Ticks(1);
    ASSERT_TRUE(display->EventPicking());
    EXPECT_TRUE(display->Panel()->IsVisible());
    EXPECT_EQ(clock->Color, display->neutralBackground);
    // Count the flips by the icon going edge-on.
    int edgeOns = 0;
    // Starts at full width. A flip counts only on the change from nonzero to zero, so an icon that
    // stays edge-on for several frames still counts once.
    float last = 1;
    std::string landed;
    while (display->EventPicking()) {
        Ticks(1);
        const float width = icon->transform()->LocalScale().x;
        if (width == 0 && last != 0) ++edgeOns;
        last = width;
        // Read after the tick, so when the loop ends this holds the sprite of the very frame in
        // which the pick finished.
        landed = icon->Sprite;
    }
    EXPECT_EQ(edgeOns, GameEffectDisplay::Flips);
    EXPECT_EQ(landed, "effects/rapid");
    EXPECT_EQ(icon->transform()->LocalScale().x, 1);
    EXPECT_EQ(gm->CurrentEffect(), Effect(EffectId::RapidFire));
    // The display starts its effect as a timed run, unlike the effects that tests start with true.
    EXPECT_FALSE(gm->EffectIndefinite());
    EXPECT_EQ(gm->PrimedEffect(), nullptr);
    EXPECT_TRUE(announcer->showTexts);
    Ticks(1); // the announcer takes it up
    ASSERT_NE(announcer->Incoming(), nullptr);
    EXPECT_EQ(announcer->Incoming()->Caption, "Rapid Fire");
    EXPECT_EQ(announcer->Incoming()->Color, display->goodFill);
    // The clock takes the good colour over half a second.
    Ticks(30);
    EXPECT_EQ(clock->Color, display->goodFill);
}

TEST_F(EffectDisplay, ThePickDrawsNothingFromTheGamesRandomSource) {
    Start();
    Random::Seed(11);
    // The first value after seeding with 11. Seeding again rewinds the source, so the draw after
    // the pick gives this same value only if nothing in those frames drew from it; a single draw
    // would yield the second value instead.
    const float next = Random::Value();
    Random::Seed(11);
    PickSeconds(Effect(EffectId::DoubleScore));
    EXPECT_EQ(Random::Value(), next);
}

TEST_F(EffectDisplay, ThePickTakesTheSameRealTimeAtAnySpeed) {
    Start();
    // Seven flips (about 1.48 s) and half a second of rest.
    const float normal = PickSeconds(Effect(EffectId::DoubleScore));
    // The expected 1.48 + 0.5 = 1.98 seconds is about 119 ticks; the bounds allow roughly 114 to
    // 144.
    EXPECT_GT(normal, 1.9f);
    EXPECT_LT(normal, 2.4f);
    for (EffectId running : {EffectId::SlowMotion, EffectId::FastForward}) {
        SCOPED_TRACE(GameEffectFactory::Name(running));
        // Also replaces the DoubleScore left running by the previous pick. Otherwise PickSeconds
        // would find its effect already current and return 0. On game time the pick would take
        // about 3.96 seconds in slow motion and 0.99 in fast forward, far outside the two-tick
        // tolerance.
        gm->StartEffect(running, true);
        EXPECT_NEAR(PickSeconds(Effect(EffectId::DoubleScore)), normal, 2 * Tick);
    }
}

TEST_F(EffectDisplay, TheClockEmptiesOnGameTime) {
    Start();
    // Half of each effect's game time: real seconds at its own speed.
    struct Row {
        EffectId Id;
        // Half the duration divided by the speed: DoubleScore 5 / 1 = 5, SlowMotion 5 / 0.5 = 10,
        // FastForward 10 / 2 = 5.
        float RealSecondsToHalf;
    };
    for (const Row& r :
         {Row{EffectId::DoubleScore, 5}, Row{EffectId::SlowMotion, 10}, Row{EffectId::FastForward, 5}}) {
        SCOPED_TRACE(GameEffectFactory::Name(r.Id));
        PickSeconds(Effect(r.Id));
        // PickSeconds returns on the frame the effect starts, so these ticks count from a full
        // clock.
        Ticks(static_cast<int>(r.RealSecondsToHalf / Tick));
        EXPECT_NEAR(clock->FillAmount, 0.5f, 0.01f);
        EXPECT_EQ(clock->Color, display->KindColor(*Effect(r.Id)));
        gm->StopEffect();
        Ticks(1);
        EXPECT_FALSE(display->Panel()->IsShown()); // hiding once no effect runs
    }
    // The colour depends on the effect passed in, not on one that is running; none is by now.
    EXPECT_EQ(display->KindColor(*Effect(EffectId::FastForward)), display->badFill);
    EXPECT_EQ(display->KindColor(*Effect(EffectId::LowGravity)), display->neutralFill);
}

TEST_F(EffectDisplay, APickWaitsOutAPauseAndTheLatestPrimeWins) {
    Start();
    gm->PrimeEffect(Effect(EffectId::Wind));
    gm->PrimeEffect(Effect(EffectId::SlowMotion)); // before the display saw the first
    Time::SetTimeScale(0);
    // Five real seconds are well over the two a pick needs, so the flips are over and only the
    // pause holds back the start. That is why a single tick after unpausing is enough.
    Ticks(5 * 60);
    EXPECT_TRUE(display->EventPicking());
    EXPECT_FALSE(gm->IsEffectActive());
    Time::SetTimeScale(1);
    Ticks(1);
    EXPECT_EQ(gm->CurrentEffect(), Effect(EffectId::SlowMotion));
}

TEST_F(EffectDisplay, AStageEndAbortsThePick) {
    Start();
    gm->PrimeEffect(Effect(EffectId::DoubleScore));
    // Half a second is well inside the pick of about two seconds, so the stage ends while the icon
    // is still flipping.
    Ticks(30);
    ASSERT_TRUE(display->EventPicking());
    EXPECT_FALSE(announcer->showTexts); // quiet while the icon flips
    Score(gm->scoreStageTarget + 1);    // survival stage cleared
    Ticks(1);
    EXPECT_FALSE(gm->StageActive());
    EXPECT_FALSE(display->EventPicking());
    EXPECT_TRUE(announcer->showTexts); // or the stage's own announcements would not show
    EXPECT_EQ(gm->PrimedEffect(), nullptr);
    // Longer than a whole pick: one that had merely been hidden would have started its effect by
    // now.
    Ticks(3 * 60);
    EXPECT_FALSE(gm->IsEffectActive());
    EXPECT_FALSE(display->Panel()->IsShown());
}

TEST_F(EffectDisplay, AnEffectWithoutAPictureStillStarts) {
    Start({"effects/double", "effects/wind"});
    // The icon of HideAll is "hide", which is missing from the two pictures given. The pick must
    // still run to its end and start the effect, with the image switched off instead of showing a
    // wrong picture.
    PickSeconds(Effect(EffectId::HideAll));
    EXPECT_EQ(gm->CurrentEffect(), Effect(EffectId::HideAll));
    EXPECT_FALSE(icon->Enabled());
    EXPECT_EQ(icon->Sprite, "");
    EXPECT_EQ(GameEffectDisplay::PictureName("effects/slomo"), "slomo");
    // The result points into the display's own list, so the address is compared, not just the
    // text.
    EXPECT_EQ(display->FindIcon("wind"), &display->icons[1]);
}
