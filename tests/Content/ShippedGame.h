#pragma once
// The shipped game as the program sets it up, for tests that play it headless: a save folder of the
// test's own, the data folder and its layers, a 1280x720 screen and the scene list's loader.
#include "ProgramRun.h"

#include "Core/GameManager.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/UI/RectTransform.h"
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

// A tap on the centre of the UI element at `path`, delivered by the next step.
inline bool TapElement(Engine& engine, const std::string& path) {
    GameObject* o = engine.ActiveScene().Find(path);
    if (!o) return false;
    Vec2 c[4];
    o->GetComponent<RectTransform>()->GetScreenCorners(c);
    engine.GetInput().ScriptTap(0, (c[0] + c[2]) * 0.5f);
    return true;
}

inline void UseShippedData(Engine& engine) {
    Assets::SetDataDir(DataDir());
    Layers::LoadFromDataDir();
    engine.GetInput().SetScreenSize(1280, 720);
    engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
}

// Plays the loaded game scene at 60 frames a second until its first stage runs: the clapperboard
// opens and the stage's message is read and dismissed with a tap, as a player would.
inline void PlayUntilTheFirstStageRuns(Engine& engine, GameManager& game) {
    for (int i = 0;
         i < 900 && (i < 180 || !game.StageActive() || game.InTransition() || game.IsMessageVisible()); ++i) {
        engine.Step(1.0f / 60.0f);
        if (!game.IsMessageVisible() || i % 30 != 0) continue;
        if (GameObject* dismiss = engine.ActiveScene().Find("HUD/MessagePanel/Box/Inner/Dismiss")) {
            Vec2 c[4];
            dismiss->GetComponent<RectTransform>()->GetScreenCorners(c);
            engine.GetInput().ScriptTap(0, (c[0] + c[2]) * 0.5f);
            engine.Step(1.0f / 60.0f);
        }
    }
}
