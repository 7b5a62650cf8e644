#pragma once
// `--scene NAME` for a campaign scene: the scene launched the way the progression map launches it.
// A scene the map lists gets the map's campaign: its rooms, records and unlocks, its first global
// index and the campaign shop when it is the last scene. A scene the map does not list (a designer's
// scene) plays the rooms of its manager's CampaignPlaylist as a campaign of its own.
#include "Platform/GameObject.h"
#include "ProgressionScene/LevelData.h"

#include <filesystem>
#include <string>
#include <vector>

struct SceneEntry;

class CampaignLaunch {
public:
    std::string SceneName;
    std::vector<Handle<GameObject>> Rooms; // room templates, stage order
    std::vector<LevelData> Levels;         // one per room: stage key, stored stars, bonus flag, unlock
    int LevelStartID = 0;                  // global index of the scene's first stage
    bool ShopAtEnd = false;
    bool OnMap = false; // the map's campaign lists the scene

    // Throws SceneError naming the file when the scene holds no campaign playlist.
    static CampaignLaunch FromScene(const SceneEntry& entry);
    // The rooms of the scene's manager's CampaignPlaylist, each script parsed whole.
    static CampaignLaunch FromPlaylist(const SceneEntry& entry);
    static std::string StageKey(const std::string& sceneName, int stage);

    // Plays the script in this file in the room of `stage` instead of the room's own, for trying a
    // script in a real room. An error message naming the file (and line) when it cannot; else empty.
    std::string UseStageScript(int stage, const std::filesystem::path& file);

    // Hands everything to GameManager::PrepareCampaign; the stage must be one of the rooms. A stage
    // the map keeps locked is played anyway (a designer's tool), with one line on stderr saying so.
    void Prepare(int firstStage) const;

    // Designer runs (--playlist, --stage-script) must not change the player's progress: the player
    // data is copied to a folder of its own under the save folder and the run plays on that copy.
    // The copy's folder; empty with `why` set when it cannot be made.
    static std::filesystem::path UseCopyOfPlayerData(std::string& why);
};
