#pragma once
// Loads data/scenes/demo.json for tests and benchmarks.
#include "Platform/Scene.h"
#include "Platform/SceneLoader.h"

#include <filesystem>

namespace DemoScene {
inline void Load(Scene& scene, const std::filesystem::path& dataDir) {
    SceneLoader::LoadFile(scene, dataDir / "scenes" / "demo.json");
}
} // namespace DemoScene
