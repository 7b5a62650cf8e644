/*
 * Indexes a room's spawners and moving props, and lets them be put to sleep and woken as a unit.
 * DoIndexing fills the lists once; Freeze runs it if needed, and Unfreeze and ResetProps work on
 * the same lists. componentStates runs parallel to dynamicComponents, so both must keep the same
 * length and order. The stage text is loaded separately, on first request.
 */
#include "Targets/SpawnerRoom.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Targets/ButtonTrigger.h"
#include "Targets/PositionSlider.h"
#include "Targets/RoomMarker.h"
#include "Targets/SpawnerGroup.h"
#include "Targets/Spinner.h"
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
        // ParentRoom has to be set before this call, because the group passes it on to its
        // spawners.
        g->DoIndexing();
        groups.emplace(g->Name(), g);
        for (size_t i = 0; i < g->ChildSpawners.size(); ++i) {
            TargetSpawner* s = g->ChildSpawners[i];
            if (!s) continue;
            allSpawners.push_back(s);
            // Tags use the slot number, so gaps keep later tags unchanged. If two groups share a
            // name, the first spawner keeps a repeated tag, while both stay in allSpawners.
            spawnersByTag.emplace(g->Name() + "." + std::to_string(i), s);
        }
    }
    if (!ShootingSpot)
        if (RoomMarker* marker = gameObject()->GetComponentInChildren<RoomMarker>())
            ShootingSpot = marker->gameObject();
    // Props: every slider, then every spinner, then every button.
    std::vector<PositionSlider*> sliders;
    gameObject()->GetComponentsInChildren<PositionSlider>(sliders);
    std::vector<Spinner*> spinners;
    gameObject()->GetComponentsInChildren<Spinner>(spinners);
    std::vector<ButtonTrigger*> buttons;
    gameObject()->GetComponentsInChildren<ButtonTrigger>(buttons);
    dynamicComponents.insert(dynamicComponents.end(), sliders.begin(), sliders.end());
    dynamicComponents.insert(dynamicComponents.end(), spinners.begin(), spinners.end());
    dynamicComponents.insert(dynamicComponents.end(), buttons.begin(), buttons.end());
    // Gives the state list its full size, which Freeze relies on when it writes by index.
    for (Component* c : dynamicComponents)
        componentStates.push_back(c->Enabled());
}

TargetSpawner* SpawnerRoom::GetSpawner(std::string_view tag) const {
    auto it = spawnersByTag.find(tag);
    return it == spawnersByTag.end() ? nullptr : it->second;
}

void SpawnerRoom::Freeze(bool discardAll) {
    // A second pass would record the props as disabled, and Unfreeze would then leave them off.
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
    // Spawners have no saved state: all are switched on, even one that was off before the freeze.
    for (TargetSpawner* s : allSpawners)
        s->SetEnabled(true);
    frozen = false;
}

void SpawnerRoom::ResetProps(float transitionTime) {
    for (Component* c : dynamicComponents) {
        if (auto* slider = dynamic_cast<PositionSlider*>(c)) {
            // A self-running slider restarts its cycle and gets back its initial enabled flag. A
            // manual one jumps to its default pose, or travels there when a positive time is
            // given.
            if (!slider->ManualMode())
                slider->SetToDefault(false);
            else if (transitionTime <= 0)
                slider->SetToDefault(true);
            else
                slider->TransitionToDefault(transitionTime);
        } else if (auto* button = dynamic_cast<ButtonTrigger*>(c)) {
            button->HardReset();
        } else if (auto* spinner = dynamic_cast<Spinner*>(c)) {
            spinner->Reset();
        }
    }
}
