#pragma once
// Live reload for level designers (--watch): the game looks at the data folder's stage scripts,
// scenes and templates twice a second. An edited script replaces its stage at once when that stage
// is not being played, else when it starts again (a restart); an edited scene or template reloads
// the whole scene at the next stage start, on the same stage. An edit that does not load keeps the
// old version, and its error (file:line for scripts) is logged and shown on the screen until the
// file is mended.
#include "Platform/GameObject.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

class Engine;
class Stage;
class Text;

class LiveReload {
public:
    static constexpr float PollInterval = 0.5f; // seconds of real time

    // `relaunch` prepares a campaign launch on a stage before the scene loads again (empty when the
    // scene was not launched as the progression map launches it).
    LiveReload(Engine& engine, std::string sceneName, std::function<void(int stage)> relaunch);
    ~LiveReload();

    void Tick(float realSeconds);
    // Looks at every watched file now.
    void Poll();

    // The scene loader calls these around every load of the scene.
    void BeforeSceneLoad();
    void AfterSceneLoad();
    // A load that threw: the game waits, without a scene, for the next edit that loads.
    void SceneLoadFailed(const std::string& message);

    // Every edit that could not be used, one per line; empty when all are in use.
    std::string ErrorText() const;
    // Script edits parsed and waiting for their stage to start again.
    int PendingScripts() const { return static_cast<int>(pending.size()); }
    bool SceneReloadPending() const { return sceneDirty; }

private:
    struct Seen {
        std::filesystem::file_time_type Time;
        std::uintmax_t Size = 0;
    };

    void Scan(bool report);
    void Changed(const std::string& relative);
    void ScriptChanged(const std::string& relative);
    void SceneOrTemplateChanged(const std::string& relative);
    void OnStageStart();
    void SetError(const std::string& relative, const std::string& text);
    void ShowErrors();

    Engine& engine;
    std::string sceneName;
    std::function<void(int stage)> relaunch;
    float sinceLastPoll = 0;
    std::map<std::string, Seen> files;                // by path relative to the data folder
    std::map<std::string, std::string> errors;        // by path relative to the data folder
    std::map<size_t, std::unique_ptr<Stage>> pending; // by stage index
    bool sceneDirty = false;
    int resumeStage = -1;
    Handle<Text> errorLabel;
};
