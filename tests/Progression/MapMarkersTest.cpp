// Stage markers: what each shows for its record and unlock state, and what a tap does, through the
// map camera's picking as a finger would.
#include "MapTestScene.h"

#include "Platform/Log.h"
#include "ProgressionScene/MapNotice.h"
#include "Targets/InfiniteRoom.h"

namespace {
// What one marker shows, as plain values. Lock and Badge are whether those renderers are enabled;
// BonusLocked is set for a bonus stage that is already done, which still counts as Unlocked.
struct Look {
    bool Unlocked, BonusLocked, Lock, Badge;
    int StarsShown, StarsLit;
};

Look LookOf(ProgressionStageMarker& m) {
    Look l{m.Unlocked(), m.BonusLocked(), m.stageLock->Enabled(), m.bonusStatus->Enabled(), 0, 0};
    for (auto& s : m.stars) {
        // A hidden star counts neither as shown nor as lit, whatever material it carries.
        if (!s->Enabled()) continue;
        ++l.StarsShown;
        if (s->SharedMaterial() == m.starOnMaterial) ++l.StarsLit;
    }
    return l;
}
} // namespace

TEST_F(MapTest, MarkersShowStarsLocksAndBonusBadges) {
    // normal 2 stars, normal 0 stars, bonus (open), normal unplayed, normal locked behind it
    // B's gate is open from the start: only the chain holds its stage back.
    WriteCampaign({{"A", {false, false, true, false, false}, 12}, {"B", {true}, 0}});
    // In the first case A_1's record of 0 stars still counts as played, so the chain goes on. The
    // unplayed bonus A_2 does not hold back A_3, but A_3 has no record, so A_4 and B_0 stay
    // locked. In the second case A_2's record of 0 stars is enough to make the bonus done.
    struct Case {
        std::vector<std::pair<std::string, int>> Records;
        std::vector<Look> Looks;
        const char* BonusMaterial; // of stage 2's badge
    } cases[] = {
        {{{"A_0", 2}, {"A_1", 0}},
         {{true, false, false, false, 3, 2},
          {true, false, false, false, 3, 0},
          {true, false, false, true, 0, 0},
          {true, false, false, false, 3, 0},
          {false, false, true, false, 0, 0},
          {false, false, true, false, 0, 0}},
         "play"},
        {{{"A_0", 3}, {"A_1", 1}, {"A_2", 0}, {"A_3", 2}, {"A_4", 3}, {"B_0", 1}},
         {{true, false, false, false, 3, 3},
          {true, false, false, false, 3, 1},
          {true, true, false, true, 0, 0},
          {true, false, false, false, 3, 2},
          {true, false, false, false, 3, 3},
          {true, true, false, true, 0, 0}},
         "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.BonusMaterial);
        // Without this the first case's records would still be there for the second.
        UserData::ClearAllData();
        Records(c.Records);
        Returning();
        LoadMap();
        for (size_t i = 0; i < c.Looks.size(); ++i) {
            SCOPED_TRACE(i);
            const Look want = c.Looks[i], got = LookOf(*Marker(static_cast<int>(i)));
            // Compared field by field, so a failure names the part of the look that differs.
            EXPECT_EQ(got.Unlocked, want.Unlocked);
            EXPECT_EQ(got.BonusLocked, want.BonusLocked);
            EXPECT_EQ(got.Lock, want.Lock);
            EXPECT_EQ(got.Badge, want.Badge);
            EXPECT_EQ(got.StarsShown, want.StarsShown);
            EXPECT_EQ(got.StarsLit, want.StarsLit);
            // Numbers run on across sections and include the bonus stage: marker 5 is B_0 and
            // shows "6".
            EXPECT_EQ(Marker(static_cast<int>(i))->levelNumber->GetText(), std::to_string(i + 1));
        }
        ProgressionStageMarker& bonus = *Marker(2);
        // The std::string makes this a comparison of text, not of pointers, and the whole
        // conditional is the expected material.
        EXPECT_EQ(bonus.bonusStatus->SharedMaterial(), std::string(c.BonusMaterial) == "play"
                                                           ? bonus.bonusPlayMaterial
                                                           : bonus.bonusLockedMaterial);
        // The bonus stage stands on its own monument.
        EXPECT_TRUE(bonus.monumentAttachment->transform().GetChild(0)->Owner()->Name() == "BonusMonument");
    }
}

TEST_F(MapTest, ATapPlaysTheStageAndALockedOrDoneMarkerIgnoresIt) {
    WriteCampaign({{"A", {false, false, true}, 0}, {"B", {false, false}, 0}});
    Records({{"A_0", 3}, {"A_1", 3}, {"A_2", 1}, {"B_0", 2}});
    Returning();
    LoadMap();
    Seconds(1);
    Tap(*Marker(2)->gameObject()); // a bonus stage already done
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    Tap(*Marker(1)->gameObject());
    Frames(1);
    // The tap is tracked within one frame, while the new scene is looked for only a second later.
    EXPECT_EQ(PlayTracking::LastSelected, 1);
    // 3 + 3 + 2 from A_0, A_1 and B_0; the star of the bonus stage A_2 is left out.
    EXPECT_EQ(PlayTracking::LastStarsCollected, 8);
    // An index from zero over the whole campaign: B_0 has a record, so B_1, index 4, is the
    // furthest open stage.
    EXPECT_EQ(PlayTracking::LastUnlocked, 4);
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "game-A");
    EXPECT_EQ(GameManager::sceneName, "A");
    EXPECT_EQ(GameManager::stageStart, 1);
    EXPECT_EQ(GameManager::stageAnchor, 0);
    // A_1 already has a record, so this is a repeat.
    EXPECT_FALSE(GameManager::stageFirstTime);
    EXPECT_FALSE(GameManager::shopAtEnd);
    EXPECT_EQ(GameManager::launchStages.size(), 3u);
    // Asserted, not expected, because the next line reads index 2. All of A's stages are handed
    // over, the bonus stage included, not just the tapped one.
    ASSERT_EQ(GameManager::launchLevels.size(), 3u);
    EXPECT_EQ(GameManager::launchLevels[2].Key, "progression.levels.A_2");
}

TEST_F(MapTest, TheLastScenesFirstStagePreparesTheCampaignShop) {
    WriteCampaign({{"A", {false}, 0}, {"B", {false, false}, 0}});
    Records({{"A_0", 3}});
    Returning();
    LoadMap();
    Seconds(1);
    Tap(*Marker(2)->gameObject()); // locked: B_0 has no record, so B_1 stays shut
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    Tap(*Marker(1)->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "game-B");
    EXPECT_EQ(GameManager::sceneName, "B");
    // Counted within the scene: B_0 is marker 1 on the map but stage 0 of B.
    EXPECT_EQ(GameManager::stageStart, 0);
    EXPECT_EQ(GameManager::stageAnchor, 1);
    EXPECT_TRUE(GameManager::stageFirstTime);
    EXPECT_TRUE(GameManager::shopAtEnd);
}

// Every tap on the map gets an answer: a locked marker names the stage to finish first, a done bonus
// stage says so, and the shut survival entrance says what opens it. The padlock stands beside the
// number, not over it.
TEST_F(MapTest, ATapThatCannotStartAStageSaysWhyAndThePadlockSitsBesideTheNumber) {
    WriteCampaign({{"A", {false, false, false, true}, 0}});
    Records({{"A_0", 3}});
    Returning();
    LoadMap();
    Seconds(1);
    ProgressionStageMarker* locked = Marker(2);
    // Guards the pointer and the premise: only A_0 has a record, so A_1 is open and A_2 is not.
    ASSERT_TRUE(locked && !locked->Unlocked());
    LogCapture log;
    Tap(*locked->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    // The notice uses the number on the marker, not its index: the next stage is A_1, marker 1,
    // shown as "2".
    EXPECT_TRUE(log.Contains("Map notice: Finish stage 2 first")) << "the next stage to play is number 2";
    auto* notice = engine->ActiveScene().FindFirst<MapNotice>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->Shown(), "Finish stage 2 first");
    EXPECT_EQ(notice->group->Alpha, 1) << "shown on the map";
    Seconds(4);
    EXPECT_EQ(notice->group->Alpha, 0) << "and gone a few seconds later";

    InfiniteRoom* entrance = engine->ActiveScene().FindFirst<InfiniteRoom>();
    // The entrance stands at the avenue's far end, so the camera goes to its far limit before the
    // tap.
    Dragger().ScrollTo({0, 30, Dragger().boxMax.z}, true);
    Frames(2);
    Tap(*entrance->gameObject());
    Frames(1);
    // Three normal stages can give 9 stars and A_0 has 3, which leaves 6. The bonus stage A_3 adds
    // nothing to the total.
    EXPECT_TRUE(log.ContainsPart("Map notice: Complete the campaign: 6 more stars to go"));

    // The padlock: beside the number on the monument, at its height, clear of its digits.
    GameObject* padlock = nullptr;
    GameObject* number = nullptr;
    for (Transform* c : locked->transform()->Children()) {
        if (c->Owner()->Name() == "Lock") padlock = c->Owner();
        if (c->Owner()->Name() == "Number") number = c->Owner();
    }
    ASSERT_TRUE(padlock && number);
    // Both are direct children of the marker, so their local positions can be compared.
    const Vec3 at = padlock->transform().LocalPosition(), digits = number->transform().LocalPosition();
    EXPECT_NEAR(at.y, digits.y, 0.01f);
    // The distance is absolute, so the padlock may stand on either side.
    EXPECT_GE(std::abs(at.x - digits.x), 1.4f) << "the lock covers the number";
    EXPECT_TRUE(padlock->ActiveInHierarchy());
}

TEST_F(MapTest, TheSurvivalEntranceOpensWithTheCampaign) {
    WriteCampaign({{"A", {false}, 0}});
    Returning();
    // One star short of the three that the only stage can give, so the campaign is not complete.
    Records({{"A_0", 2}});
    LoadMap();
    Seconds(1); // the map is revealed
    InfiniteRoom* entrance = engine->ActiveScene().FindFirst<InfiniteRoom>();
    EXPECT_TRUE(entrance->locked);
    EXPECT_TRUE(entrance->lockIcon->Enabled());
    Dragger().ScrollTo({0, 30, Dragger().boxMax.z}, true);
    Frames(2);
    Tap(*entrance->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");

    Records({{"A_0", 3}});
    AccountManager::CheckHighScore(4321);
    LoadMap();
    Seconds(1);
    // Looked up again, because the earlier pointer belongs to the map before it was reloaded.
    entrance = engine->ActiveScene().FindFirst<InfiniteRoom>();
    EXPECT_FALSE(entrance->locked);
    EXPECT_FALSE(entrance->lockIcon->Enabled());
    EXPECT_EQ(entrance->highScoreText->GetText(), "high score\n4321");
    // Set to 0 so that the -1 expected below must have been written by this tap. Survival is no
    // campaign stage, and -1 stands where a stage index would.
    PlayTracking::LastInGameplay = 0;
    PlayTracking::LastSelected = 0;
    Dragger().ScrollTo({0, 30, Dragger().boxMax.z}, true);
    Frames(2);
    Tap(*entrance->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "survival");
    EXPECT_EQ(PlayTracking::LastInGameplay, -1);
    EXPECT_EQ(PlayTracking::LastSelected, -1);
    EXPECT_EQ(PlayTracking::LastStarsCollected, 3);
    EXPECT_TRUE(PlayTracking::LastCampaignCompleted);
}

TEST_F(MapTest, AnEntranceToASurvivalSceneThatIsNotListedStaysShut) {
    WriteCampaign({{"A", {false}, 0}});
    // The shipped entrance names "survival"; this scene list has it, so take it out.
    std::ifstream in(dir / "data" / "scenes.json");
    Json list = Json::parse(in);
    // Closed before the same file is opened for writing below.
    in.close();
    Json kept = Json::array();
    for (const Json& e : list["scenes"])
        if (e["name"] != "survival") kept.push_back(e);
    list["scenes"] = kept;
    // The temporary stream is flushed and closed at the end of this statement, so the reload that
    // follows reads the complete file.
    std::ofstream(dir / "data" / "scenes.json") << list.dump();
    SceneList::Reload();
    // Three stars complete this campaign, so the lock checked at the end can come only from the
    // scene missing from the list.
    Records({{"A_0", 3}});
    Returning();
    // Starts before the load, since the message is written while the map loads.
    LogCapture log;
    LoadMap();
    EXPECT_TRUE(log.ContainsPart("the survival scene 'survival' is not in"));
    EXPECT_TRUE(engine->ActiveScene().FindFirst<InfiniteRoom>()->locked);
}
