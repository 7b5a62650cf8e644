#pragma once
// The campaign as the rest of the game sees it: the configured scene list and, once built from the
// stage scripts' headers and the stored star records, every stage in order with its stars and
// unlock state, the scenes' gates and whether the campaign is completed. One lives in the map scene
// and is rebuilt every time the map loads; nothing of it is stored but the star records.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "ProgressionScene/ShooterScene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Scene;

class ProgressionData : public Component {
public:
    // --- configured ---
    std::vector<ShooterScene> scenes; // campaign order

    static void Fields(FieldList<ProgressionData>& f) { f.Add("scenes", &ProgressionData::scenes); }

    // The map's instance: the one held while it lives, else the first in the scene (built on first use).
    static ProgressionData* Instance();

    // --- the campaign (of Instance(); neutral values when there is no map) ---
    static int TotalStages();
    static int StarsCollected();
    static int LastUnlockedStage();
    static bool CampaignCompleted();
    static const std::vector<LevelData>& AllStages();
    static ShooterScene& GetSceneByName(const std::string& name); // std::out_of_range when unknown

    // The same, of this instance.
    int Total() const { return totalStages; }
    int Stars() const { return collectedStars; }
    int LastUnlocked() const { return lastUnlockedLevel; }
    bool Completed() const;
    const std::vector<LevelData>& Stages() const { return allStages; }
    ShooterScene& SceneByName(const std::string& name);
    // The scene whose stages the game scene `gameScene` plays; null when none does.
    ShooterScene* SceneForGameScene(const std::string& gameScene);

    // Builds the campaign list once. Throws SceneError when a scene names a game scene the scene list
    // lacks or two scenes share a name; a stage script that does not parse is logged with its file
    // and line and leaves its stage broken.
    void Initialize();
    bool InitDone() const { return initDone; }

    // PlayTracking's snapshot of the current progress: last unlocked, stars, completion.
    static void SnapshotToPlayTracking(const ProgressionData& data);

    void DBG_CollectAllStars();
    void DBG_ClearStars();

    // The map's campaign without playing the map: its scene file loaded into a store where no
    // component runs, and the progression data in it built. For the command line and run reports.
    struct Detached {
        std::unique_ptr<::Scene> Store;
        ProgressionData* Data = nullptr;
        Detached();
        Detached(Detached&&) noexcept;
        Detached& operator=(Detached&&) noexcept;
        ~Detached();
    };
    // The first scene of kind "map" in the scene list; Data is null when the list has none.
    static Detached LoadDetached();

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<LevelData> allStages;
    std::map<std::string, ShooterScene*> scenesByName;
    bool initDone = false;
    bool quiet = false; // a detached copy leaves telling broken stages to the map and the launch
    int lastUnlockedLevel = 0;
    int totalStages = 0;
    int collectedStars = 0;
};
