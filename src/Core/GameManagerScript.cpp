/*
 * Carries out what a stage script asks for by name: finding a spawner, moving the camera, sending
 * an object to another state or showing the controls. Named lookups go through currentRoom, so
 * they resolve within the room in play, and having no room counts as finding nothing. A failed
 * lookup comes back in the return value, so the caller has to check it.
 */
#include "Core/GameManager.h"
#include "Core/GameManagerHelpers.h"

#include "Analytics/Reports/GameOver.h"
#include "Analytics/Reports/StageEnd.h"
#include "Analytics/Reports/StageRestart.h"
#include "Analytics/Reports/StageStart.h"
#include "Analytics/Reports/StoreEnter.h"
#include "Analytics/Vornlytics.h"
#include "Core/ContainerCollection.h"
#include "Core/GameComponent.h"
#include "Core/StageContainer.h"
#include "Core/TelemetryRecorder.h"
#include "Core/Util.h"
#include "GameEffects/AGameEffect.h"
#include "Logic/StageIterationUtils.h"
#include "Platform/Animator.h"
#include "Platform/AppInfo.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Application.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Display.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/Sdk/AdConfig.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/GameAnalyticsSdk.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "ProgressionScene/LevelData.h"
#include "ProgressionScene/PlayTracking.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Shooting/BallProjectile.h"
#include "Shop/ShopContainer.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"
#include "Targets/PositionSlider.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <cmath>

// What stage scripts ask of the manager.

// ---- what stage scripts ask for ----

float GameManager::DeltaTime() const {
    return Time::DeltaTime();
}

ITargetSpawner* GameManager::GetSpawner(std::string_view tag) {
    return currentRoom ? currentRoom->GetSpawner(tag) : nullptr;
}

void GameManager::MoveCameraHome(float time) {
    if (Launcher) StartRoutine(SimpleCameraTransition(Launcher->cameraMount, time));
}

// The search covers only the current room's descendants. False means the camera was left where it
// is; true means a move was asked for, not that it has finished.
bool GameManager::MoveCameraTo(std::string_view objectName, float time) {
    GameObject* marker =
        currentRoom ? Util::FindInDescendants(currentRoom->gameObject(), objectName) : nullptr;
    if (!marker) return false;
    MoveCameraTo(marker, time);
    return true;
}

// Checks run from object to slider to state, so the result names the first thing missing. Started
// says nothing about the slider having arrived.
IStageContext::TransitionResult GameManager::TransitionObject(std::string_view objectName,
                                                              std::string_view state, float time) {
    GameObject* object =
        currentRoom ? Util::FindInDescendants(currentRoom->gameObject(), objectName) : nullptr;
    if (!object) return TransitionResult::NoObject;
    auto* slider = object->GetComponent<PositionSlider>();
    if (!slider) return TransitionResult::NoSlider;
    if (!slider->HasState(state)) return TransitionResult::NoState;
    slider->TransitionTo(state, time);
    return TransitionResult::Started;
}

// The result tells whether a usable spawner was found, not whether a tutorial began: with no
// launcher, or with a tutorial already running, this logs and still returns true.
bool GameManager::StartControlsTutorial(std::string_view spawnerTag) {
    // A dynamic_cast of null gives null, so having no room and finding a spawner of another type
    // both end in the same false.
    auto* spawner = dynamic_cast<TargetSpawner*>(GetSpawner(spawnerTag));
    if (!spawner) return false;
    BallLauncher* launcher = Launcher.Get();
    if (!launcher) {
        Log::Error("Tutorial error: the scene has no launcher to show the controls with");
    } else if (launcher->IsTutorialRunning()) {
        // Two simulated fingers would fight over one aim; the one already shown goes on.
        Log::Warning("Tutorial towards '{}' left out: the controls tutorial is already running", spawnerTag);
    } else {
        // The spawner's spot is the middle of the board it shows.
        launcher->StartControlsTutorial(spawner->transform()->Position());
    }
    return true;
}
