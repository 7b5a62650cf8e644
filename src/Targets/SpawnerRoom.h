#pragma once
// One room of a game scene: its stage script, the player's shooting spot, its spawners addressed
// by "group.index" tags, and the moving props (sliders, spinners, buttons) that freeze with it.
#include "Core/GameComponent.h"
#include "Platform/Assets.h"
#include "Platform/Fields.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SpawnerGroup;
class TargetSpawner;

class SpawnerRoom : public GameComponent {
    KR_GAME_COMPONENT(SpawnerRoom)
public:
    // --- configuration ---
    std::string stageData; // stage script under the data folder, e.g. "stages/room1.stage"
    Handle<GameObject> ShootingSpot;

    // A script set directly (scenes built in code) wins over stageData.
    std::shared_ptr<const TextAsset> StageAsset;

    static void Fields(FieldList<SpawnerRoom>& f) {
        f.Add("stageData", &SpawnerRoom::stageData).Add("ShootingSpot", &SpawnerRoom::ShootingSpot);
    }

    bool SingleInstance() const override { return false; }

    // The script, read on first use. Throws SceneError when the file is missing.
    const TextAsset& StageText();

    void DoIndexing();
    TargetSpawner* GetSpawner(std::string_view tag) const;
    const std::vector<TargetSpawner*>& AllSpawners() const { return allSpawners; }
    void Freeze(bool discardAll);
    void Unfreeze();
    bool Frozen() const { return frozen; }
    const std::vector<Component*>& DynamicComponents() const { return dynamicComponents; }
    const std::map<std::string, SpawnerGroup*, std::less<>>& Groups() const { return groups; }
    void ResetProps(float transitionTime);

private:
    bool indexed = false;
    bool frozen = false;
    std::map<std::string, SpawnerGroup*, std::less<>> groups;
    std::vector<TargetSpawner*> allSpawners;
    std::map<std::string, TargetSpawner*, std::less<>> spawnersByTag;
    std::vector<Component*> dynamicComponents;
    std::vector<bool> componentStates;
};
