#include "CampaignLaunch.h"

#include "Core/GameManager.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/Fields.h"
#include "Platform/Files.h"
#include "Platform/SceneList.h"
#include "ProgressionScene/ProgressionData.h"
#include "Storage/UserData.h"
#include "Targets/SpawnerRoom.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

namespace {
constexpr int MaxObjectDepth = 64; // as the scene loader allows

// The first GameManager component among the file's objects (depth first, file order). `where` is the
// object path of `objects`' parent, for errors in the entries looked at on the way.
const Json* FindManager(const Json& objects, const std::string& file, const std::string& where,
                        int depth = 0) {
    if (!objects.is_array()) return nullptr;
    if (depth >= MaxObjectDepth)
        throw SceneError(fmt::format("{}: object '{}': objects are nested more than {} deep", file, where,
                                     MaxObjectDepth));
    int index = 0;
    for (const Json& o : objects) {
        const std::string name = o.is_object() && o.contains("name") && o["name"].is_string()
                                     ? o["name"].get<std::string>()
                                     : fmt::format("#{}", index);
        const std::string path = where.empty() ? name : where + "/" + name;
        if (!o.is_object())
            throw SceneError(
                fmt::format("{}: object '{}': an object entry must be a JSON object", file, path));
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
            int slot = 0;
            for (const Json& c : *comps) {
                if (!c.is_object())
                    throw SceneError(fmt::format(
                        "{}: object '{}', components[{}]: a component entry must be a JSON object", file,
                        path, slot));
                auto type = c.find("type");
                if (type == c.end() || !type->is_string())
                    throw SceneError(fmt::format("{}: object '{}', components[{}], field \"type\": must be a "
                                                 "text naming the component",
                                                 file, path, slot));
                if (type->get_ref<const std::string&>() == "GameManager") return &c;
                ++slot;
            }
        }
        if (auto kids = o.find("children"); kids != o.end())
            if (const Json* found = FindManager(*kids, file, path, depth + 1)) return found;
        ++index;
    }
    return nullptr;
}
// Parsed whole here, so a broken script stops the launch with its file and line instead of leaving
// a stage that cannot be played. Returns whether it is a bonus stage.
bool CheckScript(SpawnerRoom& room, const std::string& where) {
    const TextAsset& script = room.StageText();
    std::optional<Stage> header;
    try {
        header.emplace(nullptr, script.Name, script.Text, StageParseMode::Full);
    } catch (const ParsingException& e) {
        throw SceneError(fmt::format("{}: its stage script does not parse: {}", where, e.what()));
    }
    if (!header->RootSequence)
        throw SceneError(
            fmt::format("{}: its stage script '{}' has no \"Sequence start:\" block", where, script.Name));
    return header->BonusLevel;
}
} // namespace

std::string CampaignLaunch::StageKey(const std::string& sceneName, int stage) {
    // The same key the manager stores a stage's best grade under.
    return "progression.levels." + sceneName + "_" + std::to_string(stage);
}

CampaignLaunch CampaignLaunch::FromPlaylist(const SceneEntry& entry) {
    const auto file = Assets::DataDir() / entry.File;
    auto text = Files::ReadAllText(file);
    if (!text) throw SceneError(file.string() + ": cannot read the file");
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) throw SceneError(file.string() + ": not valid JSON");
    const Json* manager =
        doc.is_object() && doc.contains("objects") ? FindManager(doc["objects"], file.string(), "") : nullptr;
    if (!manager || !manager->contains("CampaignPlaylist") || !(*manager)["CampaignPlaylist"].is_array() ||
        (*manager)["CampaignPlaylist"].empty())
        throw SceneError(file.string() +
                         ": the campaign scene's GameManager has no CampaignPlaylist of room templates");

    CampaignLaunch launch;
    launch.SceneName = entry.Name;
    int index = 0;
    for (const Json& ref : (*manager)["CampaignPlaylist"]) {
        const std::string name = ref.is_string() ? ref.get<std::string>() : "";
        if (name.size() < 2 || name[0] != '@')
            throw SceneError(fmt::format("{}: CampaignPlaylist entry {} is not a \"@template\" reference",
                                         file.string(), index));
        GameObject* room = Assets::Template(name.substr(1));
        SpawnerRoom* spawnerRoom = room->GetComponentInChildren<SpawnerRoom>(true);
        if (!spawnerRoom)
            throw SceneError(
                fmt::format("{}: room template '{}' has no SpawnerRoom", file.string(), name.substr(1)));
        const std::string where =
            fmt::format("{}: GameManager, field \"CampaignPlaylist\"[{}] (room template '{}')", file.string(),
                        index, name.substr(1));
        LevelData level;
        level.Key = StageKey(entry.Name, index);
        level.Stars = UserData::GetInt(level.Key, -1);
        level.IsBonus = CheckScript(*spawnerRoom, where);
        launch.Rooms.emplace_back(room);
        launch.Levels.push_back(level);
        ++index;
    }
    return launch;
}

CampaignLaunch CampaignLaunch::FromScene(const SceneEntry& entry) {
    // The scene's own playlist is checked whole first, so a broken scene or script stops the launch
    // with its file and line.
    CampaignLaunch launch = FromPlaylist(entry);
    // Then the map's campaign, so unlocks, anchors and the shop are what the map would give.
    ProgressionData::Detached map = ProgressionData::LoadDetached();
    const ShooterScene* scene = map.Data ? map.Data->SceneForGameScene(entry.Name) : nullptr;
    if (!scene) return launch;
    launch.SceneName = scene->Name;
    launch.Rooms = scene->RoomTemplates();
    launch.Levels = scene->LevelData;
    launch.LevelStartID = scene->LevelStartID;
    launch.ShopAtEnd = scene->LevelStartID + static_cast<int>(scene->Levels.size()) == map.Data->Total();
    launch.OnMap = true;
    for (size_t j = 0; j < scene->Levels.size(); ++j)
        if (SpawnerRoom* room = scene->Levels[j].Get())
            CheckScript(*room, fmt::format("campaign scene '{}' of the map, Levels[{}] (room template '{}')",
                                           scene->Name, j, room->gameObject()->Name()));
    return launch;
}

std::string CampaignLaunch::UseStageScript(int stage, const std::filesystem::path& file) {
    if (stage < 0 || stage >= static_cast<int>(Rooms.size())) return "no such stage";
    auto text = Files::ReadAllText(file);
    if (!text) return file.string() + ": cannot read the file";
    bool bonus = false;
    try {
        // In full, so a broken line is refused here with its file and line, not in the scene.
        Stage parsed(nullptr, file.string(), *text, StageParseMode::Full);
        bonus = parsed.BonusLevel;
    } catch (const ParsingException& e) {
        return e.what();
    }
    SpawnerRoom* room = Rooms[static_cast<size_t>(stage)]->GetComponentInChildren<SpawnerRoom>(true);
    if (!room) return "the room has no SpawnerRoom";
    // The scene's copy of the room reads it through stageData; a path outside the data folder works
    // as an absolute one.
    room->stageData = std::filesystem::absolute(file).string();
    room->StageAsset.reset();
    Levels[static_cast<size_t>(stage)].IsBonus = bonus;
    return {};
}

std::filesystem::path CampaignLaunch::UseCopyOfPlayerData(std::string& why) {
    namespace fs = std::filesystem;
    const fs::path own = Files::PersistentDataPath();
    const fs::path copy = own / "designer-run";
    std::error_code ec;
    // Afresh each time: a designer run starts from the player's data as it is now.
    fs::remove_all(copy, ec);
    fs::create_directories(copy, ec);
    if (ec) {
        why = "cannot make the folder for the designer run's copy of the player data, " + copy.string() +
              ": " + ec.message();
        return {};
    }
    for (const char* file : {"player-data.json", "prefs.json"}) {
        if (!fs::exists(own / file)) continue;
        fs::copy_file(own / file, copy / file, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            why = "cannot copy " + (own / file).string() + " for the designer run: " + ec.message();
            return {};
        }
    }
    Files::SetPersistentDataPath(copy);
    return copy;
}

void CampaignLaunch::Prepare(int firstStage) const {
    const LevelData& level = Levels[static_cast<size_t>(firstStage)];
    if (OnMap && !level.IsUnlocked)
        std::fprintf(stderr, "kickrange: stage %d of '%s' is still locked on the map; playing it anyway\n",
                     firstStage, SceneName.c_str());
    GameManager::PrepareCampaign(SceneName, Rooms, Levels, firstStage, LevelStartID, !level.HasStars(),
                                 ShopAtEnd);
}
