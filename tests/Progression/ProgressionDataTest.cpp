// The campaign list built from the stage headers and the stored star records: global and display
// indexes, gates on total stars, the unlock chain across scenes, completion, the debug resets, and
// the data errors that must be told at load.
#include "MapTestScene.h"

namespace {
const std::vector<CampaignPlan> FourAndFourWithABonus = {
    {"A", {false, false, false, false}, 2},
    {"B", {false, false, false, true}, 0},
};
} // namespace

TEST_F(MapTest, TwoScenesIndexesGatesAndCompletion) {
    WriteCampaign(FourAndFourWithABonus);
    struct Case {
        std::vector<std::pair<std::string, int>> Records;
        int Stars, LastUnlocked;
        bool BUnlocked, Completed;
    } cases[] = {
        {{}, 0, 0, false, false},
        {{{"A_0", 3}, {"A_1", 3}, {"A_2", 2}, {"A_3", 2}}, 10, 4, true, false},
        {{{"A_0", 3}, {"A_1", 3}, {"A_2", 2}, {"A_3", 1}}, 9, 3, false, false},
        {{{"A_0", 3}, {"A_1", 3}, {"A_2", 3}, {"A_3", 3}, {"B_0", 3}, {"B_1", 3}, {"B_2", 3}},
         21,
         7,
         true,
         true},
        // A record of 0 stars passes a stage without adding to the total; records are not clamped.
        {{{"A_0", 0}, {"A_1", 9}, {"A_2", 1}}, 10, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Stars) + " stars");
        UserData::ClearAllData();
        Records(c.Records);
        ProgressionData::Detached d = ProgressionData::LoadDetached();
        ASSERT_NE(d.Data, nullptr);
        const ProgressionData& p = *d.Data;
        const ShooterScene& a = p.scenes[0];
        const ShooterScene& b = p.scenes[1];
        EXPECT_EQ(a.LevelStartID, 0);
        EXPECT_EQ(a.DisplayLevelStartID, 0);
        EXPECT_EQ(a.RequiredStars, 10);
        EXPECT_EQ(b.LevelStartID, 4);
        EXPECT_EQ(b.DisplayLevelStartID, 4);
        EXPECT_EQ(b.RequiredStars, 21);
        EXPECT_EQ(b.BonusLevelsCount, 1);
        EXPECT_EQ(p.Total(), 8);
        EXPECT_EQ(p.Stars(), c.Stars);
        EXPECT_EQ(p.LastUnlocked(), c.LastUnlocked);
        EXPECT_EQ(b.Unlocked, c.BUnlocked);
        EXPECT_EQ(p.Completed(), c.Completed);
        ASSERT_EQ(p.Stages().size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const LevelData& l = p.Stages()[static_cast<size_t>(i)];
            EXPECT_EQ(l.GlobalID, i);
            EXPECT_EQ(l.IsUnlocked, i <= c.LastUnlocked) << i;
        }
        EXPECT_EQ(p.Stages()[7].Key, "progression.levels.B_3");
        EXPECT_TRUE(p.Stages()[7].IsBonus);
        EXPECT_EQ(p.Stages()[5].Scene(), &b);
    }
}

TEST_F(MapTest, BonusStagesNeverBlockButAnUnpassedStageBlocksLaterScenes) {
    // A's gate opens at once (a delta as large as its stars): only the chain can hold B back.
    WriteCampaign({{"A", {false, true, false}, 6}, {"B", {false, false}, 0}});
    Records({{"A_0", 2}});
    ProgressionData::Detached d = ProgressionData::LoadDetached();
    const ProgressionData& p = *d.Data;
    EXPECT_TRUE(p.scenes[1].Unlocked);
    EXPECT_TRUE(p.Stages()[1].IsUnlocked);  // the bonus stage, unplayed
    EXPECT_TRUE(p.Stages()[2].IsUnlocked);  // behind the unplayed bonus stage
    EXPECT_FALSE(p.Stages()[3].IsUnlocked); // behind A_2, which has no record, though B is open
    EXPECT_EQ(p.LastUnlocked(), 2);
    EXPECT_EQ(ProgressionData::TotalStages(), 0) << "the statics answer for the loaded map only";
}

TEST_F(MapTest, DebugResetsFillOrClearEveryRecord) {
    WriteCampaign(FourAndFourWithABonus);
    Records({{"A_0", 1}});
    Returning();
    LoadMap();
    Data().DBG_CollectAllStars();
    EXPECT_EQ(UserData::GetInt("progression.levels.B_3", -1), 3); // bonus stages too
    ProgressionData::Detached all = ProgressionData::LoadDetached();
    EXPECT_EQ(all.Data->LastUnlocked(), 7);
    EXPECT_TRUE(all.Data->scenes[1].Unlocked);
    EXPECT_TRUE(all.Data->Completed());
    Data().DBG_ClearStars();
    ProgressionData::Detached none = ProgressionData::LoadDetached();
    EXPECT_EQ(none.Data->LastUnlocked(), 0);
    EXPECT_EQ(none.Data->Stars(), 0);
    // The stored file holds what the resets wrote.
    UserData::ResetForTests();
    EXPECT_FALSE(UserData::HasKey("progression.levels.A_0"));
}

TEST_F(MapTest, TheResetButtonsReloadTheMapBehindTheClapperboard) {
    WriteCampaign(FourAndFourWithABonus);
    Returning();
    LoadMap();
    EXPECT_EQ(Find("Canvas/Stars")->GetComponent<Text>()->GetText(), "0");
    engine->ActiveScene().FindFirst<ProgressionManager>()->OnResetWithAllStars();
    Seconds(1);
    EXPECT_EQ(Find("Canvas/Stars")->GetComponent<Text>()->GetText(), "21");
    EXPECT_TRUE(Data().Completed());
}

TEST_F(MapTest, DataErrorsAreToldWhenTheMapLoads) {
    struct Case {
        std::vector<CampaignPlan> Campaign;
        std::vector<std::string> Expected;
    } cases[] = {
        {{{"A", {false}, 0, {"map-wall-brick"}, {"map-wall-brick"}, "nowhere"}},
         {"scenes.json", "'nowhere'", "'A'"}},
        {{{"A", {false}}, {"A", {false}}}, {"two campaign scenes are named 'A'"}},
    };
    for (const Case& c : cases) {
        WriteCampaign(c.Campaign);
        // Read on its own (as the program does at start-up) the map's data is refused ...
        try {
            ProgressionData::LoadDetached();
            ADD_FAILURE() << "the campaign was accepted";
        } catch (const SceneError& e) {
            for (const std::string& part : c.Expected)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
        // ... and a map loaded anyway says why it is empty.
        LogCapture log;
        LoadMap();
        EXPECT_TRUE(log.ContainsPart(c.Expected.back()));
        EXPECT_GE(log.Count(LogLevel::Error), 1);
    }
}

TEST_F(MapTest, AStageThatDoesNotParseIsMarkedBrokenAndTheMapStillLoads) {
    fs::create_directories(dir / "data" / "stages");
    std::ofstream(dir / "data" / "stages" / "room-A-1.stage") << "Title Broken\nRegular balls lots\n";
    WriteCampaign({{"A", {false, false, false}}});
    Records({{"A_0", 3}, {"A_1", 3}});
    Returning();
    LogCapture log;
    LoadMap();
    EXPECT_TRUE(log.ContainsPart("stages/room-A-1.stage:2:")) << "the file and line are named";
    ProgressionStageMarker* broken = Marker(1);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Broken());
    EXPECT_FALSE(broken->Unlocked());
    EXPECT_TRUE(Find("Progression/A")) << "the section is built";
    EXPECT_TRUE(Marker(2)->Unlocked()) << "its record still passes it";
    Tap(*broken->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    // Without its record the broken stage is the next one: no arrow sends the player to it.
    UserData::ClearKey("progression.levels.A_1");
    LoadMap();
    EXPECT_EQ(Data().LastUnlocked(), 1);
    EXPECT_FALSE(Find("NextLevel")->ActiveSelf());
}

// A fault below the header would only show once the stage is played: the map reads bodies too.
TEST_F(MapTest, AStageWhoseBodyDoesNotParseIsBrokenOnTheMapWithTheLineThatFails) {
    fs::create_directories(dir / "data" / "stages");
    std::ofstream(dir / "data" / "stages" / "room-A-1.stage")
        << "Title Body\n0 stars: any\nSequence start:\n\tWait 1\n\tJump around\n";
    WriteCampaign({{"A", {false, false, false}}});
    Records({{"A_0", 3}});
    Returning();
    LogCapture log;
    LoadMap();
    EXPECT_TRUE(log.ContainsPart("stages/room-A-1.stage:5: Uknown command 'Jump around'."))
        << "file and line";
    ProgressionStageMarker* broken = Marker(1);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Broken());
    ASSERT_TRUE(broken->Level().ScriptError);
    EXPECT_EQ(broken->Level().ScriptError->Line, 5);
    EXPECT_FALSE(Marker(0)->Broken());
    // A tap on it says where the script is broken, and the map stays.
    Seconds(1);
    Tap(*broken->gameObject());
    Seconds(1);
    EXPECT_EQ(engine->ActiveScene().Name(), "map");
    EXPECT_TRUE(log.Contains("Map notice: Stage 2 cannot be played: stages/room-A-1.stage, line 5"));
}

TEST_F(MapTest, TheCountersShowTheCampaignAndTheAnalyticsServiceStartsOnce) {
    WriteCampaign(FourAndFourWithABonus);
    Records({{"A_0", 3}, {"A_1", 2}});
    AccountManager::SetDukats(250);
    GameManager::LastGADukats = 0;
    GameAnalyticsSdk::Reset();
    ProgressionManager::ResetForTests();
    Returning();
    LoadMap();
    EXPECT_EQ(Find("Canvas/Stars")->GetComponent<Text>()->GetText(), "5");
    EXPECT_EQ(Find("Canvas/Dukats")->GetComponent<Text>()->GetText(), "250");
    EXPECT_EQ(GameManager::LastGADukats, 250) << "the baseline of the Dukat reports";
    EXPECT_TRUE(GameAnalyticsSdk::IsInitialized());
    LoadMap();
    EXPECT_EQ(GameAnalyticsSdk::Calls().Count("Initialize"), 1);
}
