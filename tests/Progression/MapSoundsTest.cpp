// What the player hears on the shipped map: a gate that opened since the last visit sounds once the
// clapperboard has swung away (not while the sound is still faded out), a marker's tap plays its
// sound, and the stored sound settings reach the mixer here too, where there is no menu.
#include "MapTestScene.h"

#include "GameUI/MenuButton.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/UI/RectTransform.h"

namespace {
int Played(const std::string& clip) {
    int n = 0;
    for (const AudioRecord& r : AudioSystem::PlayLog())
        n += r.Call != AudioCall::Stop && r.Clip == clip;
    return n;
}

const AudioRecord* FirstOf(const std::string& clip) {
    for (const AudioRecord& r : AudioSystem::PlayLog())
        if (r.Clip == clip) return &r;
    return nullptr;
}
} // namespace

TEST_F(MapTest, AGateSoundsOnceWhenItOpenedSinceTheLastVisit) {
    struct Case {
        const char* name;
        int starsWhenLeft; // A's two stages hold 6 stars; B's gate needs them
        int sounds;
    };
    for (const Case c : {Case{"newly opened", 3, 1}, Case{"seen open before", 6, 0}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteCampaign({{"A", {false, false}, 0}, {"B", {false}, 0}});
        Returning();
        Records({{"A_0", 3}, {"A_1", 3}});
        ProgRoomGenerator::firstStart = false;
        PlayTracking::LastSelected = PlayTracking::LastInGameplay = 1;
        PlayTracking::LastStarsCollected = c.starsWhenLeft;
        PlayTracking::LastUnlocked = 1;
        AudioSystem::ClearPlayLog();
        const double loaded = engine->GetTime().UnscaledTime;
        LoadMap();
        Frames(2);
        EXPECT_EQ(Played("gate-open"), 0) << "under the closed board";
        Seconds(2);
        EXPECT_EQ(Played("gate-open"), c.sounds);
        if (const AudioRecord* r = FirstOf("gate-open")) {
            EXPECT_GE(r->Time - loaded, ProgRoomGenerator::GateSoundDelay);
            EXPECT_EQ(r->Group, "Effects");
        }
    }
}

TEST_F(MapTest, AMarkersTapSoundsAndTheStoredSettingsReachTheMixer) {
    WriteCampaign({{"A", {false, false}, 0}});
    Returning();
    Records({{"A_0", 2}});
    UserData::SetString("settings.SoundMasterMute", "True");
    UserData::Save();
    for (const char* group : {"", "Effects", "Voice"})
        AudioSystem::SetGroupVolume(group, 1);
    LoadMap();
    for (const char* group : {"", "Effects", "Voice"})
        EXPECT_FLOAT_EQ(AudioSystem::GroupVolume(group), 0) << "group '" << group << "' is not muted";
    Seconds(1);
    AudioSystem::ClearPlayLog();
    Tap(*Marker(1)->gameObject());
    Frames(1);
    const AudioRecord* r = FirstOf("click");
    ASSERT_TRUE(r) << "the tap was silent";
    EXPECT_NE(r->Source.find("StageMarker"), std::string::npos) << r->Source;
    for (const char* group : {"", "Effects", "Voice"})
        AudioSystem::SetGroupVolume(group, 1);
}

TEST_F(MapTest, ARefusedTapRattlesAShutPadlockAndTheMenuClicks) {
    WriteCampaign({{"A", {false, false}, 0}});
    Returning();
    LoadMap();
    Seconds(1);
    ASSERT_FALSE(Marker(1)->Unlocked());
    AudioSystem::ClearPlayLog();
    Tap(*Marker(1)->gameObject());
    Frames(1);
    const AudioRecord* refused = FirstOf("locked");
    ASSERT_TRUE(refused) << "the locked marker's tap was silent";
    EXPECT_EQ(refused->Source, "Canvas/Notice") << "the notice that says why sounds with it";
    EXPECT_EQ(Played("click"), 0) << "a refusal is no start";
    // An open marker starts its stage with its own sound, not the refusal's.
    AudioSystem::ClearPlayLog();
    Tap(*Marker(0)->gameObject());
    Frames(1);
    EXPECT_EQ(Played("locked"), 0);
    EXPECT_GE(Played("click"), 1);

    // The gear opens the menu with a click, though the map has no game manager to click with.
    TearDown();
    SetUp();
    WriteCampaign({{"A", {false}, 0}});
    Returning();
    LoadMap();
    Seconds(1);
    AudioSystem::ClearPlayLog();
    MenuButton* gear = engine->ActiveScene().FindFirst<MenuButton>();
    ASSERT_TRUE(gear && gear->myButton);
    const ScreenRect r = gear->myButton->GetComponent<RectTransform>()->GetScreenRect();
    engine->GetInput().ScriptTap(0, {r.X + r.Width / 2, r.Y + r.Height / 2});
    Frames(2);
    const AudioRecord* click = FirstOf("click");
    ASSERT_TRUE(click) << "the gear was silent";
    EXPECT_EQ(click->Source, "UiClick");
}
