#pragma once
// Launching a campaign scene the way the progression map does: the scene's rooms in order (the room
// templates its manager plays), the stored stars of each stage, and the chosen first stage.
#include "ProgressionScene/LevelData.h"
#include "Platform/GameObject.h"

#include <filesystem>
#include <string>
#include <vector>

struct SceneEntry;

class CampaignLaunch {
public:
    std::string SceneName;
    std::vector<Handle<GameObject>> Rooms; // room templates, stage order
    std::vector<LevelData> Levels;         // one per room: stage key, stored stars, bonus flag

    // Reads the scene file's GameManager CampaignPlaylist and each room's script header.
    // Throws SceneError naming the file when the scene holds no campaign playlist.
    static CampaignLaunch FromScene(const SceneEntry& entry);
    static std::string StageKey(const std::string& sceneName, int stage);

    // Plays the script in this file in the room of `stage` instead of the room's own, for trying a
    // script in a real room. An error message naming the file (and line) when it cannot; else empty.
    std::string UseStageScript(int stage, const std::filesystem::path& file);

    // Hands everything to GameManager::PrepareCampaign; the stage must be one of the rooms.
    void Prepare(int firstStage) const;
};
