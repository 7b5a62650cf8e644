/*
 * Reads scenes.json from the data folder on first use, keeps the checked list in memory and
 * answers lookups from it. Find and At both go through Entries, so whichever is called first does
 * the reading, while Load looks up a name and hands that entry's file to SceneLoader. Reload just
 * drops the list, and the next lookup reads the file again.
 */
#include "Platform/SceneList.h"

#include "Platform/Assets.h"
#include "Platform/Fields.h"
#include "Platform/Files.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <optional>

namespace {
std::optional<std::vector<SceneEntry>> entries;
}

const std::vector<SceneEntry>& SceneList::Entries() {
    if (entries) return *entries;
    auto path = Assets::DataDir() / "scenes.json";
    auto text = Files::ReadAllText(path);
    if (!text) throw SceneError(path.string() + ": cannot read the scene list");
    // With exceptions turned off, broken JSON gives a discarded value; that is not an object, so
    // the check below reports it as a SceneError.
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError(path.string() + ": expected {\"scenes\": [...]}");
    std::vector<SceneEntry> list;
    int i = 0;
    for (auto& e : j["scenes"]) {
        auto field = [&](const char* key) -> std::string {
            if (!e.is_object() || !e.contains(key) || !e[key].is_string())
                throw SceneError(path.string() + ": scene " + std::to_string(i) + " needs a text \"" + key +
                                 "\"");
            return e[key].get<std::string>();
        };
        SceneEntry se{field("name"), field("file"), field("kind")};
        if (se.Kind != "campaign" && se.Kind != "survival" && se.Kind != "map" && se.Kind != "other")
            throw SceneError(path.string() + ": scene '" + se.Name +
                             "': kind must be campaign, survival, map or other");
        list.push_back(std::move(se));
        ++i;
    }
    // Stored once every entry has passed, so a bad entry leaves nothing cached and the next call
    // reads the file again.
    entries = std::move(list);
    return *entries;
}

const SceneEntry* SceneList::Find(std::string_view name) {
    for (auto& e : Entries())
        if (e.Name == name) return &e;
    return nullptr;
}

const SceneEntry* SceneList::At(int index) {
    auto& list = Entries();
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

void SceneList::Load(Scene& scene, const std::string& name) {
    const SceneEntry* e = Find(name);
    if (!e) throw SceneError("no scene '" + name + "' in " + (Assets::DataDir() / "scenes.json").string());
    scene.SetName(name);
    SceneLoader::LoadFile(scene, Assets::DataDir() / e->File);
}

// References and pointers obtained from Entries, Find or At dangle after this call.
void SceneList::Reload() {
    entries.reset();
}
