/*
 * Turns the configured campaign scenes into one ordered list of stages with ids, star records,
 * unlock states and the star count each gate asks for. Everything is worked out in a single pass
 * in Initialize, which reads each stage script and stored record in campaign order, because a
 * scene's gate depends on the totals of the scenes before it. The map's copy is reached through a
 * shared handle that is filled by Awake or by the first call to Instance, whichever comes first.
 * The static getters go through that handle, while a detached copy is built and owned by its
 * caller.
 */
#include "ProgressionScene/ProgressionData.h"

#include "Core/StageScriptError.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/PlayTracking.h"
#include "Storage/UserData.h"

#include <stdexcept>

KR_COMPONENT(ProgressionData);

namespace {
Handle<ProgressionData> instance;
// Returned by reference when there is no map, so it has to outlive the call.
const std::vector<LevelData> noStages;
} // namespace

const ShooterScene* LevelData::Scene() const {
    ProgressionData* owner = Owner.Get();
    if (!owner || SceneIndex < 0 || SceneIndex >= static_cast<int>(owner->scenes.size())) return nullptr;
    return &owner->scenes[static_cast<size_t>(SceneIndex)];
}

// A missing room still gets an empty handle, which keeps positions equal to the stages' LocalID.
std::vector<Handle<GameObject>> ShooterScene::RoomTemplates() const {
    std::vector<Handle<GameObject>> rooms;
    for (const Handle<SpawnerRoom>& r : Levels)
        rooms.emplace_back(r ? r->gameObject() : nullptr);
    return rooms;
}

// Can run before this component's Awake, so it builds the list itself; once built, the Initialize
// call returns at once.
ProgressionData* ProgressionData::Instance() {
    if (!instance) {
        Engine* engine = Engine::CurrentOrNull();
        ProgressionData* found = engine ? engine->ActiveScene().FindFirst<ProgressionData>(true) : nullptr;
        if (!found) return nullptr;
        instance.Reset(found);
    }
    instance->Initialize();
    return instance.Get();
}

void ProgressionData::Awake() {
    if (!instance) instance.Reset(this);
    Initialize();
}

void ProgressionData::OnDestroy() {
    // A copy that isn't the held one must not clear the handle on its way out.
    if (instance.Raw() == this) instance.Reset();
}

int ProgressionData::TotalStages() {
    ProgressionData* d = Instance();
    return d ? d->Total() : 0;
}
int ProgressionData::StarsCollected() {
    ProgressionData* d = Instance();
    return d ? d->Stars() : 0;
}
int ProgressionData::LastUnlockedStage() {
    ProgressionData* d = Instance();
    return d ? d->LastUnlocked() : 0;
}
bool ProgressionData::CampaignCompleted() {
    ProgressionData* d = Instance();
    return d && d->Completed();
}
const std::vector<LevelData>& ProgressionData::AllStages() {
    ProgressionData* d = Instance();
    return d ? d->Stages() : noStages;
}
ShooterScene& ProgressionData::GetSceneByName(const std::string& name) {
    ProgressionData* d = Instance();
    if (!d) throw std::out_of_range("No progression data in the scene to find '" + name + "' in");
    return d->SceneByName(name);
}

// The last scene's requirement is cumulative, so this one comparison covers the whole campaign.
bool ProgressionData::Completed() const {
    // An empty campaign has nothing to complete.
    return !scenes.empty() && collectedStars >= scenes.back().RequiredStars;
}

ShooterScene& ProgressionData::SceneByName(const std::string& name) {
    auto it = scenesByName.find(name);
    if (it == scenesByName.end()) throw std::out_of_range("No campaign scene named '" + name + "'");
    return *it->second;
}

// The first match in campaign order wins if several scenes share a game scene.
ShooterScene* ProgressionData::SceneForGameScene(const std::string& gameScene) {
    for (ShooterScene& s : scenes)
        if (s.GameScene == gameScene) return &s;
    return nullptr;
}

void ProgressionData::Initialize() {
    // The flag is set only at the very end, so after a throw the next call starts over; that is
    // why the totals and the name map are reset below.
    if (initDone) return;
    const std::string where = GetScene() && !GetScene()->Name().empty() ? "scene '" + GetScene()->Name() + "'"
                                                                        : "the progression map";
    std::vector<LevelData> list;
    scenesByName.clear();
    totalStages = 0;
    collectedStars = 0;
    lastUnlockedLevel = 0;
    int runningStart = 0, runningDisplayStart = 0, runningMaximum = 0;
    bool chain = true; // runs across scene boundaries
    for (size_t i = 0; i < scenes.size(); ++i) {
        ShooterScene& scene = scenes[i];
        if (!scene.GameScene.empty() && !SceneList::Find(scene.GameScene))
            throw SceneError(where + ": campaign scene '" + scene.Name + "' plays game scene '" +
                             scene.GameScene + "', which " + (Assets::DataDir() / "scenes.json").string() +
                             " does not list");
        scene.LevelStartID = runningStart;
        scene.DisplayLevelStartID = runningDisplayStart;
        scene.LevelData.assign(scene.Levels.size(), LevelData{});
        scene.BonusLevelsCount = 0;
        // At this point collectedStars holds only the stars of scenes before this one, and the
        // previous scene's RequiredStars was set at the end of its own pass.
        scene.Unlocked = i == 0 || collectedStars >= scenes[i - 1].RequiredStars;
        for (size_t j = 0; j < scene.Levels.size(); ++j) {
            LevelData level;
            level.Room = scene.Levels[j];
            level.Owner.Reset(this);
            level.SceneIndex = static_cast<int>(i);
            level.SceneName = scene.Name;
            if (SpawnerRoom* room = scene.Levels[j].Get()) {
                try {
                    const TextAsset& script = room->StageText();
                    // In full, body included: a stage that would fail when played shows as broken
                    // here instead of leaving the player in a scene that cannot start.
                    auto header =
                        std::make_shared<Stage>(nullptr, script.Name, script.Text, StageParseMode::Full);
                    level.IsBonus = header->BonusLevel;
                    level.Header = std::move(header);
                } catch (const ParsingException& e) {
                    level.Broken = true;
                    level.ScriptError = StageScriptError::From(e, room->stageData);
                    if (!quiet)
                        Log::Error("{} (stage {} of campaign scene '{}' cannot be played)",
                                   level.ScriptError->Text(), j, scene.Name);
                } catch (const SceneError& e) {
                    level.Broken = true;
                    if (!quiet)
                        Log::Error("{} (stage {} of campaign scene '{}' cannot be played)", e.what(), j,
                                   scene.Name);
                }
            } else {
                // The stage stays in the list and uses up its ids, so later stages keep their
                // numbers.
                level.Broken = true;
                Log::Error("{}: campaign scene '{}' has no room for stage {}", where, scene.Name, j);
            }
            level.GlobalID = totalStages;
            level.LocalID = static_cast<int>(j);
            // The record hangs on the scene's name and the stage's position, such as
            // "progression.levels.Dock_2" for the third stage of a scene named Dock. Renaming a
            // scene or reordering its rooms detaches or reassigns stored stars.
            level.Key = "progression.levels." + scene.Name + "_" + std::to_string(j);
            level.Stars = UserData::GetInt(level.Key, -1);
            // A stage is open while every non-bonus stage before it has stars and its scene's gate
            // is reached. With stars on stage 0 only, stages 0 and 1 are open and 2 is locked;
            // were stage 1 a bonus stage, 2 would open too. Read before the chain is updated,
            // since a stage's own result affects only later ones.
            level.IsUnlocked = chain && scene.Unlocked;
            chain = chain && (level.HasStars() || level.IsBonus);
            if (level.IsUnlocked) lastUnlockedLevel = level.GlobalID;
            if (level.HasStars() && !level.IsBonus) collectedStars += level.Stars;
            if (level.IsBonus) ++scene.BonusLevelsCount;
            ++totalStages;
            if (!level.IsBonus) runningMaximum += 3;
            // The scene gets its copy first, because the next line moves the level away.
            scene.LevelData[j] = level;
            list.push_back(std::move(level));
        }
        // Cumulative over the campaign, three stars per non-bonus stage. Four normal stages and a
        // bonus one with StarsDelta 2 need 12 - 2 = 10; three more normal stages with StarsDelta 4
        // need 21 - 4 = 17.
        scene.RequiredStars = runningMaximum - scene.StarsDelta;
        // The map points into the scenes vector, so that vector must not grow or be reordered
        // afterwards. Equal names would also share star records.
        if (!scenesByName.emplace(scene.Name, &scene).second)
            throw SceneError(where + ": two campaign scenes are named '" + scene.Name + "'");
        runningStart += static_cast<int>(scene.Levels.size());
        // Display numbers skip bonus stages: after five stages with one bonus, the next scene
        // starts at 5 by id and at 4 for display.
        runningDisplayStart += static_cast<int>(scene.Levels.size()) - scene.BonusLevelsCount;
    }
    allStages = std::move(list);
    initDone = true;
}

// The map's next start-up compares its fresh totals with these values to find what is new.
void ProgressionData::SnapshotToPlayTracking(const ProgressionData& data) {
    PlayTracking::LastUnlocked = data.LastUnlocked();
    PlayTracking::LastStarsCollected = data.Stars();
    PlayTracking::LastCampaignCompleted = data.Completed();
}

// Changes the stored records only; this instance keeps its stars and unlock states until the map
// is loaded again.
void ProgressionData::DBG_CollectAllStars() {
    for (const LevelData& l : allStages)
        UserData::SetInt(l.Key, 3);
    UserData::Save();
}

void ProgressionData::DBG_ClearStars() {
    for (const LevelData& l : allStages)
        UserData::ClearKey(l.Key);
    UserData::Save();
}

// Defined here because the header only forward-declares Scene, and destroying a unique_ptr needs
// the complete type.
ProgressionData::Detached::Detached() = default;
ProgressionData::Detached::Detached(Detached&&) noexcept = default;
ProgressionData::Detached& ProgressionData::Detached::operator=(Detached&&) noexcept = default;
ProgressionData::Detached::~Detached() = default;

ProgressionData::Detached ProgressionData::LoadDetached() {
    Detached d;
    for (const SceneEntry& e : SceneList::Entries()) {
        if (e.Kind != "map") continue;
        d.Store = std::make_unique<::Scene>(nullptr, e.Name);
        SceneList::Load(*d.Store, e.Name);
        // Data points into Store and is valid only as long as Store lives; moving a Detached keeps
        // the pointer good.
        d.Data = d.Store->FindFirst<ProgressionData>(true);
        if (d.Data) {
            // Has to be set before Initialize, which is where broken scripts are logged.
            d.Data->quiet = true;
            d.Data->Initialize();
        }
        break;
    }
    return d;
}
