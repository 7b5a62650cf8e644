#pragma once
// The scenes the game knows, from data/scenes.json:
//   {"scenes": [{"name": "demo", "file": "scenes/demo.json", "kind": "other"}, ...]}
// Kinds: "campaign", "survival", "map", "other".
#include <string>
#include <string_view>
#include <vector>

class Scene;

struct SceneEntry {
    std::string Name;
    std::string File; // relative to the data folder
    std::string Kind;
};

class SceneList {
public:
    static const std::vector<SceneEntry>& Entries(); // throws SceneError if the list is broken
    static const SceneEntry* Find(std::string_view name);
    static const SceneEntry* At(int index);
    // Fills `scene` with the named scene's objects; throws SceneError naming the file.
    static void Load(Scene& scene, const std::string& name);
    static void Reload();
};
