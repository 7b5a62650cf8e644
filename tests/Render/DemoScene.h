#pragma once
// Loads data/scenes/demo.json (or another scene file) for tests, benchmarks and the screenshot driver. The
// physics components (Rigidbody and the colliders) are registered by the physics layer; a build without them
// leaves those entries out and says which, so the picture can still be checked.
#include "Platform/ComponentRegistry.h"
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace DemoScene {
inline void Strip(Json& object, std::set<std::string>& dropped) {
    if (object.contains("components")) {
        Json kept = Json::array();
        for (auto& c : object["components"]) {
            std::string type = c.value("type", "");
            if (ComponentRegistry::Find(type))
                kept.push_back(c);
            else
                dropped.insert(type);
        }
        object["components"] = kept;
    }
    if (object.contains("children"))
        for (auto& child : object["children"])
            Strip(child, dropped);
}

// Any scene file; returns the component types left out.
inline std::set<std::string> LoadFile(Scene& scene, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw SceneError(file.string() + ": cannot read the file");
    Json doc = Json::parse(in);
    std::set<std::string> dropped;
    for (auto& o : doc["objects"])
        Strip(o, dropped);
    SceneLoader::LoadJson(scene, doc, file.string());
    return dropped;
}

inline std::set<std::string> Load(Scene& scene, const std::filesystem::path& dataDir) {
    return LoadFile(scene, dataDir / "scenes" / "demo.json");
}
} // namespace DemoScene
