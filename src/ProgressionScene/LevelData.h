#pragma once
// One campaign stage as the progression map sees it when it loads: its room and parsed header, its
// place in the campaign, its stored star record and whether it may be played. Copies are handed to
// the game manager with a launch and keep the records as they were at that map load.
#include "Core/StageScriptError.h"
#include "Platform/Object.h"

#include <memory>
#include <optional>
#include <string>

class ProgressionData;
class SpawnerRoom;
class Stage;
struct ShooterScene;

struct LevelData {
    std::shared_ptr<const Stage> Header; // the parsed script; null when it does not parse
    Handle<SpawnerRoom> Room;
    int GlobalID = -1; // over the whole campaign, bonus stages included
    int LocalID = -1;  // within its scene
    std::string Key;   // storage key of the star record
    bool IsBonus = false;
    bool IsUnlocked = false;
    int Stars = -1; // -1: never passed, else the best grade
    // The script failed to parse when the map loaded: the stage cannot be played from the map.
    bool Broken = false;
    std::optional<StageScriptError> ScriptError; // why, when the script itself is at fault
    std::string SceneName;

    bool HasStars() const { return Stars >= 0; }
    // The owning scene while the map that built this record is loaded; null after.
    const ShooterScene* Scene() const;

    // Set by the progression data that builds the record.
    Handle<ProgressionData> Owner;
    int SceneIndex = -1;
};
