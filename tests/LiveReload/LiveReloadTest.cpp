// Live reload while a stage is played: a designer edits a room's script on disk, and the game picks
// the edit up at the stage's next start; an edit that does not parse keeps the old script and says
// where it went wrong, in the log and on the screen.
#include "../Core/GameTestScene.h"

#include "CampaignLaunch.h"
#include "LiveReload.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/SceneList.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

std::string StageScript(const std::string& title) {
    return "Title " + title + "\nRegular balls 10\n0 stars: any\nSequence start:\n\tWait 30\n";
}

class LiveReloadTest : public GameSceneTest {
protected:
    void Begin() {
        Build(GameMode::ScriptedLevels, {StageScript("One"), StageScript("Other")});
        GameObject* canvas = engine->ActiveScene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        watch = std::make_unique<LiveReload>(*engine, "test", nullptr);
        watch->AfterSceneLoad(); // as the scene loader calls it: the watch joins the new game
        Frames(3);
        ASSERT_TRUE(gm->StageActive());
    }

    // Writes a script as an editor saves it; the time moves on so no two saves look alike.
    void Edit(const std::string& relative, const std::string& text) {
        const fs::path path = dir / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++saves));
    }

    std::string Title(size_t stage) const { return gm->LoadedStages().at(stage)->Title.value_or(""); }
    Text* ErrorLabel() {
        GameObject* o = engine->ActiveScene().Find("Canvas/LiveReloadError");
        return o ? o->GetComponent<Text>() : nullptr;
    }

    std::unique_ptr<LiveReload> watch;
    int saves = 0;
};

TEST_F(LiveReloadTest, AnEditedScriptPlaysAfterARestartAndABrokenEditKeepsTheOldOne) {
    Begin();
    EXPECT_EQ(gm->CurrentStage()->Title, "One");

    // The stage being played goes on with what it started with.
    Edit("stages/room0.stage", StageScript("Two"));
    watch->Poll();
    EXPECT_EQ(gm->CurrentStage()->Title, "One");
    EXPECT_EQ(watch->PendingScripts(), 1);
    ASSERT_TRUE(gm->RestartStage());
    Frames(2);
    EXPECT_TRUE(gm->StageActive());
    EXPECT_EQ(gm->CurrentStage()->Title, "Two");
    EXPECT_EQ(watch->PendingScripts(), 0);

    // A stage that is not being played takes its edit at once.
    Edit("stages/room1.stage", StageScript("Other two"));
    watch->Poll();
    EXPECT_EQ(Title(1), "Other two");

    // A broken edit: the old script stays, and the error names the file and line.
    LogCapture log;
    Edit("stages/room0.stage", StageScript("Three") + "\tJump around\n");
    watch->Poll();
    const std::string where = (dir / "stages" / "room0.stage").string() + ":6: ";
    EXPECT_NE(watch->ErrorText().find(where + "Error parsing headers: Uknown command 'Jump around'."),
              std::string::npos)
        << watch->ErrorText();
    EXPECT_TRUE(log.ContainsPart(where)) << "the log tells it too";
    Text* label = ErrorLabel();
    ASSERT_NE(label, nullptr) << "the error is shown over the game";
    EXPECT_TRUE(label->gameObject()->ActiveSelf());
    EXPECT_NE(label->GetText().find(where), std::string::npos) << label->GetText();
    ASSERT_TRUE(gm->RestartStage());
    Frames(2);
    EXPECT_EQ(gm->CurrentStage()->Title, "Two");

    // Mending the file takes the error away and the mended script plays.
    Edit("stages/room0.stage", StageScript("Four"));
    watch->Poll();
    EXPECT_EQ(watch->ErrorText(), "");
    EXPECT_FALSE(label->gameObject()->ActiveSelf());
    ASSERT_TRUE(gm->RestartStage());
    Frames(2);
    EXPECT_EQ(gm->CurrentStage()->Title, "Four");

    // A script without a main sequence would throw when played: it is refused too.
    Edit("stages/room1.stage", "Title Empty\n");
    watch->Poll();
    EXPECT_NE(watch->ErrorText().find("room1.stage:1: "), std::string::npos);
    EXPECT_EQ(Title(1), "Other two");
}

TEST_F(LiveReloadTest, AnEditedTemplateReloadsTheSceneAtTheNextStageStartUnlessItIsBroken) {
    Begin();
    Edit("templates/prop.json", R"({"name": "Prop", "components": [{"type": "NoSuchThing"}]})");
    watch->Poll();
    EXPECT_NE(watch->ErrorText().find((dir / "templates" / "prop.json").string() +
                                      ": object 'Prop': field 'type': unknown component type 'NoSuchThing'"),
              std::string::npos)
        << watch->ErrorText();
    EXPECT_FALSE(watch->SceneReloadPending());

    Edit("templates/prop.json", R"({"name": "Prop", "components": [{"type": "BoxCollider"}]})");
    watch->Poll();
    EXPECT_EQ(watch->ErrorText(), "");
    EXPECT_TRUE(watch->SceneReloadPending());
    EXPECT_EQ(engine->PendingScene(), "") << "nothing reloads in the middle of a stage";

    // The new scene would read every script from disk again: a broken one holds the reload back.
    Edit("stages/room0.stage", "Title Broken\nSequence start:\n\tJump around\n");
    watch->Poll();
    ASSERT_TRUE(gm->RestartStage());
    EXPECT_EQ(engine->PendingScene(), "");
    EXPECT_TRUE(watch->SceneReloadPending());

    Edit("stages/room0.stage", StageScript("Mended"));
    watch->Poll();
    ASSERT_TRUE(gm->RestartStage());
    EXPECT_EQ(engine->PendingScene(), "test");
}

// A watched file deleted while playing: the game says so, on screen too, goes on with what it read,
// holds back a scene reload that would need the file, and reads the file again when it comes back.
TEST_F(LiveReloadTest, ADeletedFileIsReportedKeepsItsLastVersionAndIsReadAgainWhenItComesBack) {
    Begin();
    Edit("templates/prop.json", R"({"name": "Prop", "components": [{"type": "BoxCollider"}]})");
    watch->Poll();
    ASSERT_TRUE(watch->SceneReloadPending());
    const fs::path script = dir / "stages" / "room1.stage";
    const std::string kept = Title(1);
    fs::remove(script);
    watch->Poll();
    EXPECT_NE(watch->ErrorText().find(script.string() + " was deleted; the version read last stays in use"),
              std::string::npos)
        << watch->ErrorText();
    Text* label = ErrorLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetText().find("was deleted"), std::string::npos) << label->GetText();
    EXPECT_EQ(Title(1), kept) << "the stage keeps the script it read";
    ASSERT_TRUE(gm->RestartStage());
    EXPECT_EQ(engine->PendingScene(), "") << "a reload would lose the deleted script";

    Edit("stages/room1.stage", StageScript("Back"));
    watch->Poll();
    EXPECT_EQ(watch->ErrorText(), "");
    EXPECT_EQ(Title(1), "Back");
    ASSERT_TRUE(gm->RestartStage());
    EXPECT_EQ(engine->PendingScene(), "test") << "the held-back reload goes ahead";
}

// A scene reload that failed leaves no scene: the error still shows, on a screen of its own, and the
// next file that changes or comes back tries the load again.
TEST_F(LiveReloadTest, AFailedSceneLoadShowsItsErrorAndTriesAgainWhenAFileChanges) {
    Begin();
    engine->ActiveScene().DestroyAll(); // what the scene loader leaves when the load throws
    watch->SceneLoadFailed("scenes/test.json: object 'Room': field 'stageData': no stage script");
    Text* label = ErrorLabel();
    ASSERT_NE(label, nullptr) << "the error is on the screen";
    EXPECT_NE(label->GetText().find("no stage script"), std::string::npos) << label->GetText();
    EXPECT_EQ(engine->PendingScene(), "");
    Edit("stages/room1.stage", StageScript("Back"));
    watch->Poll();
    EXPECT_EQ(engine->PendingScene(), "test");
}

// The same on the shipped campaign, loaded as the window game loads it with --watch: an edit of a
// stage not being played is in use at once, and an edited template reloads the scene on the stage
// being played.
class ShippedLiveReload : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        data = dir / "data";
        fs::copy(fs::path(KICKRANGE_SOURCE_DIR) / "data", data, fs::copy_options::recursive);
        Assets::SetDataDir(data);
        SceneList::Reload();
        Layers::LoadFromDataDir();
    }
    void TearDown() override {
        watch.reset();
        GameSceneTest::TearDown();
        SceneList::Reload();
    }

    void Edit(const std::string& relative, const std::string& from, const std::string& to) {
        const fs::path path = data / relative;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        const size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << relative << " has no " << from;
        s.replace(at, from.size(), to);
        std::ofstream(path, std::ios::trunc) << s;
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++saves));
    }

    fs::path data;
    std::unique_ptr<LiveReload> watch;
    int saves = 0;
};

TEST_F(ShippedLiveReload, ScriptsAndTemplatesOfTheCampaignReload) {
    watch = std::make_unique<LiveReload>(*engine, "range", [](int stage) {
        CampaignLaunch::FromScene(*SceneList::Find("range")).Prepare(stage);
    });
    CampaignLaunch::FromScene(*SceneList::Find("range")).Prepare(1);
    engine->SetSceneLoader([this](Scene& scene, const std::string& name) {
        watch->BeforeSceneLoad();
        SceneList::Load(scene, name);
        watch->AfterSceneLoad();
    });
    engine->LoadSceneNow("range");
    engine->RunFrames(3, 1.0f / 60);
    GameManager* game = GameManager::Existing();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->LoadedStages().size(), 6u);
    ASSERT_EQ(game->StageID(), 1);
    EXPECT_EQ(game->LoadedStages()[2]->Title, "The ice hall");

    Edit("stages/range/03-ice-hall.stage", "Title The ice hall", "Title The ice rink");
    watch->Poll();
    EXPECT_EQ(game->LoadedStages()[2]->Title, "The ice rink");

    Edit("templates/target.json", "\"#d7262b\"", "\"#2640d7\"");
    watch->Poll();
    EXPECT_EQ(watch->ErrorText(), "");
    ASSERT_TRUE(watch->SceneReloadPending());
    ASSERT_TRUE(game->RestartStage());
    EXPECT_EQ(engine->PendingScene(), "range");
    engine->RunFrames(3, 1.0f / 60);
    GameManager* reloaded = GameManager::Existing();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(watch->SceneReloadPending());
    EXPECT_EQ(reloaded->StageID(), 1) << "the reload goes on with the stage being played";
    EXPECT_EQ(reloaded->LoadedStages()[2]->Title, "The ice rink") << "the new scene reads the edited script";
    // The reloaded scene uses the edited template.
    std::vector<TargetSpawner*> spawners = reloaded->CurrentRoom()->AllSpawners();
    ASSERT_FALSE(spawners.empty());
    GameObject* target = spawners[0]->targetTemplates.at(0).Get();
    ASSERT_NE(target, nullptr);
    auto* face = target->transform().Find("Face");
    ASSERT_NE(face, nullptr);
    // The face's paint is the colour its model's main material takes from the template.
    const MeshRenderer* faceRenderer = face->Owner()->GetComponent<MeshRenderer>();
    ASSERT_TRUE(faceRenderer->GetModel());
    const int paint = faceRenderer->GetModel()->FindMaterial("Paint");
    ASSERT_GE(paint, 0);
    EXPECT_NEAR(faceRenderer->PartMaterials()[static_cast<size_t>(paint)].BaseColor.b, 0xd7 / 255.0f, 1e-3f);
}
} // namespace
