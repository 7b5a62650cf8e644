#pragma once
// The shipped game as the program sets it up, for tests that play it headless: a save folder of the
// test's own, the data folder and its layers, a 1280x720 screen and the scene list's loader.
#include "ProgramRun.h"

#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Storage/UserData.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// An empty save folder named after `tag` and the process, made the persistent data folder.
inline std::filesystem::path FreshShippedSave(const std::string& tag) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("kickrange-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(save);
    std::filesystem::create_directories(save);
    Files::SetPersistentDataPath(save);
    UserData::ResetForTests();
    return save;
}

inline void UseShippedData(Engine& engine) {
    Assets::SetDataDir(DataDir());
    Layers::LoadFromDataDir();
    engine.GetInput().SetScreenSize(1280, 720);
    engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
}
