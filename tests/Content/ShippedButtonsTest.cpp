// The buttons of the shipped rooms, played headless: a ball kicked at the button's face presses it,
// the part it drives opens at once, and when the button's countdown runs out it releases itself and
// the part shuts again, so the button can be pressed once more.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/UI/RectTransform.h"
#include "ProgressionScene/LevelData.h"
#include "Storage/UserData.h"
#include "Targets/ButtonTrigger.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct ButtonCase {
    const char* Scene;
    std::vector<std::string> Rooms; // room templates, stage order
    int Stage;
    const char* Button; // the button's object in the room
    const char* Part;   // the slider it moves
    float TimeOut;      // seconds the button stays pressed
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.Scene << " stage " << c.Stage;
}

class ShippedButtons : public ::testing::TestWithParam<ButtonCase> {
protected:
    void SetUp() override {
        save = FreshShippedSave(std::string("shipped-buttons-") + GetParam().Scene);
        UseShippedData(engine);
    }
    void TearDown() override {
        GameManager::PrepareCampaign("", {}, {}, -1, -1, false, false);
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Seconds of game time until `done`, or -1 when it did not happen within `limit` seconds.
    template <class F> float SecondsUntil(F done, float limit) {
        for (int i = 1; i <= static_cast<int>(limit * 60); ++i) {
            Frame();
            if (done()) return static_cast<float>(i) / 60.0f;
        }
        return -1;
    }

    // The scene launched at the case's stage the way the map launches a replay of it, up to the
    // moment the stage runs and its clapperboard and messages are gone.
    GameManager* Launch() {
        const ButtonCase& c = GetParam();
        std::vector<Handle<GameObject>> rooms;
        std::vector<LevelData> levels;
        for (size_t i = 0; i < c.Rooms.size(); ++i) {
            GameObject* room = Assets::Template(c.Rooms[i]);
            EXPECT_NE(room, nullptr) << c.Rooms[i];
            rooms.emplace_back(room);
            LevelData level;
            level.LocalID = level.GlobalID = static_cast<int>(i);
            level.Key = std::string("progression.levels.") + c.Scene + "_" + std::to_string(i);
            level.IsUnlocked = true;
            level.SceneName = c.Scene;
            levels.push_back(level);
        }
        GameManager::PrepareCampaign(c.Scene, rooms, levels, c.Stage, 0, false, false);
        engine.LoadSceneNow(c.Scene);
        GameManager* game = GameManager::Existing();
        if (!game) return nullptr;
        for (int i = 0;
             i < 900 && (i < 180 || !game->StageActive() || game->InTransition() || game->IsMessageVisible());
             ++i) {
            Frame();
            if (game->IsMessageVisible() && i % 30 == 0) {
                GameObject* ok = engine.ActiveScene().Find("HUD/MessagePanel/Box/Inner/Dismiss");
                if (!ok) continue;
                Vec2 corners[4];
                ok->GetComponent<RectTransform>()->GetScreenCorners(corners);
                engine.GetInput().ScriptTap(0, (corners[0] + corners[2]) * 0.5f);
            }
        }
        return game;
    }

    // A ball (tagged like the shipped ball) flying straight at the button's face from the player's side.
    void Kick(const Vec3& at) {
        GameObject* ball = engine.ActiveScene().CreateObject("TestBall");
        ball->SetTag("BALL");
        ball->AddComponent<SphereCollider>()->Radius = 0.11f;
        auto* body = ball->AddComponent<Rigidbody>();
        body->Mass = 0.45f;
        ball->transform().SetPosition(at + Vec3{0, 0.1f, -2.5f});
        body->SetVelocity({0, 0, 12});
    }

    fs::path save;
    Engine engine;
};
} // namespace

TEST_P(ShippedButtons, AKickAtTheButtonOpensItsPartUntilTheCountdownShutsItAgain) {
    const ButtonCase& c = GetParam();
    GameManager* game = Launch();
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->StageActive());
    SpawnerRoom* room = game->CurrentRoom();
    ASSERT_TRUE(room);
    Transform* plate = room->gameObject()->transform().Find(std::string(c.Button) + "/Plate");
    ASSERT_TRUE(plate) << c.Button;
    GameObject* buttonObject = plate->Owner();
    auto* button = buttonObject->GetComponent<ButtonTrigger>();
    Transform* partTransform = room->gameObject()->transform().Find(c.Part);
    ASSERT_TRUE(button && partTransform);
    auto* part = partTransform->Owner()->GetComponent<PositionSlider>();
    ASSERT_TRUE(part);
    // The stage keeps the part shut until its first targets are down.
    ASSERT_EQ(part->CurrentState(), "Closed");
    ASSERT_FALSE(button->Pushed());

    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press == 0 ? "first press" : "second press");
        Kick(buttonObject->transform().Position());
        EXPECT_GT(SecondsUntil([&] { return button->Pushed(); }, 1), 0) << "the ball went past the button";
        EXPECT_EQ(part->CurrentState(), "Open") << "pressed, the button moves its part at once";
        const float held = SecondsUntil([&] { return !button->Pushed(); }, c.TimeOut + 1);
        EXPECT_NEAR(held, c.TimeOut, 0.2f);
        EXPECT_GT(SecondsUntil([&] { return part->CurrentState() == "Closed" && !part->Moving(); }, 2), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, ShippedButtons,
    ::testing::Values(ButtonCase{"harbor",
                                 {"harbor-room1-pier", "harbor-room2-lighthouse", "harbor-room3-cargo",
                                  "harbor-room4-boathouse", "harbor-room5-storm", "harbor-room6-cove"},
                                 3,
                                 "DoorButton",
                                 "Doors",
                                 8},
                      ButtonCase{"foundry",
                                 {"foundry-room1-furnace", "foundry-room2-crane", "foundry-room3-press",
                                  "foundry-room4-sparks", "foundry-room5-slag", "foundry-room6-smelter"},
                                 2,
                                 "GuardButton",
                                 "Guard",
                                 6}));
