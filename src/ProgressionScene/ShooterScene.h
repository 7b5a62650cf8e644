#pragma once
// One campaign scene: configured on the map (name, game scene, look, rooms, gate tolerance) and
// completed when the progression data is built.
#include "Platform/Fields.h"
#include "ProgressionScene/LevelData.h"
#include "ProgressionScene/ProgRoomDescription.h"
#include "Targets/SpawnerRoom.h"

#include <string>
#include <vector>

struct ShooterScene {
    // --- configured ---
    std::string Name;      // part of every stage key; the game manager's scene name
    std::string GameScene; // the scene (in the scene list) that plays these stages
    ProgRoomDescription ProgressionRoom;
    std::vector<Handle<SpawnerRoom>> Levels; // one room per stage, play order
    int StarsDelta = 0;                      // stars below the maximum that still open the gate

    // --- computed ---
    int LevelStartID = -1;
    int DisplayLevelStartID = -1;
    std::vector<::LevelData> LevelData;
    int RequiredStars = 0;
    bool Unlocked = false;
    int BonusLevelsCount = 0;

    static void Fields(FieldList<ShooterScene>& f) {
        f.Add("Name", &ShooterScene::Name)
            .Add("GameScene", &ShooterScene::GameScene)
            .Add("ProgressionRoom", &ShooterScene::ProgressionRoom)
            .Add("Levels", &ShooterScene::Levels)
            .Add("StarsDelta", &ShooterScene::StarsDelta);
    }

    // The room templates in play order, as the game manager takes them.
    std::vector<Handle<GameObject>> RoomTemplates() const;
};
