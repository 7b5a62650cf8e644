#include "Targets/SpawnerRoom.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Targets/PositionSlider.h"
#include "Targets/RoomMarker.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/TargetSpawner.h"

KR_COMPONENT(SpawnerRoom);

const TextAsset& SpawnerRoom::StageText() {
    if (!StageAsset) {
        if (stageData.empty())
            throw SceneError("Room '" + gameObject()->Path() + "' has no stage script (stageData)");
        StageAsset = Assets::Text(stageData);
    }
    return *StageAsset;
}

void SpawnerRoom::DoIndexing() {
    if (indexed) return;
    indexed = true;
    std::vector<SpawnerGroup*> found;
    gameObject()->GetComponentsInChildren<SpawnerGroup>(found);
    for (SpawnerGroup* g : found) {
        g->ParentRoom = this;
        g->DoIndexing();
        groups.emplace(g->Name(), g);
        for (size_t i = 0; i < g->ChildSpawners.size(); ++i) {
            TargetSpawner* s = g->ChildSpawners[i];
            if (!s) continue;
            allSpawners.push_back(s);
            spawnersByTag.emplace(g->Name() + "." + std::to_string(i), s);
        }
    }
    if (!ShootingSpot)
        if (RoomMarker* marker = gameObject()->GetComponentInChildren<RoomMarker>())
            ShootingSpot = marker->gameObject();
    std::vector<PositionSlider*> sliders;
    gameObject()->GetComponentsInChildren<PositionSlider>(sliders);
    for (PositionSlider* s : sliders) {
        dynamicComponents.push_back(s);
        componentStates.push_back(s->Enabled());
    }
}

TargetSpawner* SpawnerRoom::GetSpawner(std::string_view tag) const {
    auto it = spawnersByTag.find(tag);
    return it == spawnersByTag.end() ? nullptr : it->second;
}

void SpawnerRoom::Freeze(bool discardAll) {
    if (frozen) return;
    DoIndexing();
    for (size_t i = 0; i < dynamicComponents.size(); ++i) {
        componentStates[i] = dynamicComponents[i]->Enabled();
        dynamicComponents[i]->SetEnabled(false);
    }
    for (TargetSpawner* s : allSpawners) {
        s->SetEnabled(false);
        if (discardAll) s->InstantDiscard();
    }
    frozen = true;
}

void SpawnerRoom::Unfreeze() {
    if (!frozen) return;
    for (size_t i = 0; i < dynamicComponents.size(); ++i)
        dynamicComponents[i]->SetEnabled(componentStates[i]);
    for (TargetSpawner* s : allSpawners)
        s->SetEnabled(true);
    frozen = false;
}

void SpawnerRoom::ResetProps(float) {
    for (Component* c : dynamicComponents)
        if (auto* slider = dynamic_cast<PositionSlider*>(c)) slider->SetToDefault();
}
