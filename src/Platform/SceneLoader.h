#pragma once
// Scene and template files (JSON) to objects and back.
//
// A scene file:    {"name": "demo", "kind": "other", "objects": [OBJECT, ...]}
// A template file: OBJECT
// OBJECT:          {"name": "Floor", "tag": "Untagged", "layer": 0 or "Targets", "active": true,
//                   "static": false, "position": [x, y, z], "rotation": [x, y, z] (degrees),
//                   "scale": [x, y, z], "components": [{"type": "BoxCollider", "Size": [..]}, ...],
//                   "children": [OBJECT, ...]}
//              or  {"template": "target", ...the same keys as overrides...,
//                   "set": [{"path": "Child/Below" (optional), "type": "BallTarget", FIELD: VALUE}]}
// References are object paths from the top of the same file ("Room/Spawner"), "@template", or null.
#include "Platform/Fields.h"

#include <filesystem>
#include <string>

class Scene;
class GameObject;

class SceneLoader {
public:
    // Adds the file's objects to the scene; their first lifecycle calls come once all are in place.
    static void LoadFile(Scene& scene, const std::filesystem::path& file);
    static void LoadJson(Scene& scene, const Json& document, const std::string& fileLabel);
    // A template file's tree, created (inactive hooks) in the given store; returns its root.
    static GameObject* LoadTemplateFile(Scene& store, const std::filesystem::path& file);

    static Json Write(const Scene& scene);
    static Json WriteObject(const GameObject& object, SaveContext& ctx);
};
