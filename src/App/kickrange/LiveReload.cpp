#include "LiveReload.h"

#include "Core/GameManager.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/SceneLoader.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Targets/SpawnerRoom.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace {
bool IsScript(const std::string& relative) {
    return fs::path(relative).extension() == ".stage";
}
bool IsSceneOrTemplate(const std::string& relative) {
    return fs::path(relative).extension() == ".json" &&
           (relative.starts_with("scenes/") || relative.starts_with("templates/"));
}
} // namespace

LiveReload::LiveReload(Engine& e, std::string scene, std::function<void(int stage)> launch)
    : engine(e), sceneName(std::move(scene)), relaunch(std::move(launch)) {
    // Takes the present state as the baseline, so files that exist at the start are not reported
    // as edits.
    Scan(false);
}

LiveReload::~LiveReload() {
    // The hook captures this object, so it must not stay in a game manager that outlives it.
    if (GameManager* game = GameManager::Existing()) game->BeforeStageStart = nullptr;
}

void LiveReload::Tick(float realSeconds) {
    sinceLastPoll += realSeconds;
    if (sinceLastPoll < PollInterval) return;
    // Set to zero instead of reduced by the interval: after a stall of 2 seconds one look follows,
    // not four.
    sinceLastPoll = 0;
    Poll();
}

void LiveReload::Poll() {
    Scan(true);
}

// Every script, scene and template file with its time and size; a file that differs from the last
// look is handed on.
void LiveReload::Scan(bool report) {
    const fs::path data = Assets::DataDir();
    std::set<std::string> present;
    for (const char* folder : {"stages", "scenes", "templates"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(data / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string relative = fs::relative(it->path(), data, ec).generic_string();
            if (!IsScript(relative) && !IsSceneOrTemplate(relative)) continue;
            present.insert(relative);
            const Seen now{it->last_write_time(ec), it->file_size(ec)};
            auto [at, added] = files.try_emplace(relative, now);
            if (!added && (at->second.Time != now.Time || at->second.Size != now.Size)) {
                at->second = now;
                if (report) Changed(relative);
            } else if (added && report) {
                Changed(relative); // new, or back after a deletion: read (again) as an edit
            }
        }
    }
    // A file that went away: the game keeps what it read of it, and says so until it is back.
    for (auto it = files.begin(); it != files.end();) {
        if (present.contains(it->first)) {
            ++it;
            continue;
        }
        const std::string relative = it->first;
        it = files.erase(it);
        if (!report) continue;
        SetError(relative, (data / relative).string() + " was deleted; the version read last stays in use");
        ShowErrors();
    }
}

void LiveReload::Changed(const std::string& relative) {
    if (IsScript(relative))
        ScriptChanged(relative);
    else
        SceneOrTemplateChanged(relative);
    // A scene that did not load tries again whenever a file comes back or changes.
    if (!GameManager::Existing() && errors.contains("scene '" + sceneName + "'") &&
        engine.PendingScene().empty()) {
        sceneDirty = true;
        engine.LoadScene(sceneName);
    }
    ShowErrors();
}

void LiveReload::ScriptChanged(const std::string& relative) {
    GameManager* game = GameManager::Existing();
    if (!game) {
        SetError(relative, ""); // no stage to hand it to: the next scene load reads it
        return;
    }
    const std::string file = (Assets::DataDir() / relative).string();
    const std::optional<std::string> text = Files::ReadAllText(Assets::DataDir() / relative);
    if (!text) return; // caught in the middle of a save; the next look reads it whole
    const std::string name = fs::path(relative).stem().string();
    const auto& rooms = game->Rooms();
    for (size_t i = 0; i < rooms.size(); ++i) {
        SpawnerRoom* room = rooms[i];
        if (!room || fs::path(room->stageData).lexically_normal().generic_string() != relative) continue;
        std::unique_ptr<Stage> stage;
        try {
            stage = std::make_unique<Stage>(game, name, *text);
        } catch (const ParsingException& e) {
            const std::string what = e.what();
            SetError(relative,
                     fmt::format("{}:{}: {}", file, e.LineNumber(), what.substr(0, what.find('\n'))));
            return;
        }
        if (!stage->RootSequence) {
            SetError(relative, file + ":1: the script has no 'Sequence start:' section");
            return;
        }
        room->StageAsset = std::make_shared<TextAsset>(TextAsset{name, *text});
        if (game->IsStagePlayed(i)) {
            pending[i] = std::move(stage);
            Log::Info("Live reload: {} is read; the stage plays it when it starts again", file);
        } else {
            game->ReplaceStage(i, std::move(stage));
            Log::Info("Live reload: {} is in use", file);
        }
    }
    SetError(relative, "");
}

void LiveReload::SceneOrTemplateChanged(const std::string& relative) {
    const fs::path path = Assets::DataDir() / relative;
    // Loaded on the side, without hooks: a file that does not load leaves the game as it is.
    try {
        Scene scratch(nullptr, "live-reload");
        if (relative.starts_with("templates/"))
            SceneLoader::LoadTemplateFile(scratch, path);
        else
            SceneLoader::LoadFile(scratch, path);
    } catch (const SceneError& e) {
        SetError(relative, e.what());
        return;
    }
    SetError(relative, "");
    sceneDirty = true;
    Log::Info("Live reload: {} is read; the scene loads again when a stage starts", path.string());
    // A scene that failed to load has no stage to wait for.
    if (!GameManager::Existing() && engine.PendingScene().empty()) engine.LoadScene(sceneName);
}

void LiveReload::OnStageStart() {
    GameManager* game = GameManager::Existing();
    if (!game) return;
    for (auto& [index, stage] : pending)
        game->ReplaceStage(index, std::move(stage));
    pending.clear();
    // A load that is already requested is not asked for twice; sceneDirty stays set, so
    // BeforeSceneLoad still handles the edit.
    if (!sceneDirty || !engine.PendingScene().empty()) return;
    // The new scene parses every script from disk again, so a broken one must be mended first.
    if (!errors.empty()) {
        Log::Warning("Live reload: the scene loads again once every edited file loads");
        return;
    }
    // Remembered here because the manager goes with the old scene; BeforeSceneLoad hands the
    // number to relaunch.
    resumeStage = game->StageID();
    engine.LoadScene(sceneName);
}

void LiveReload::BeforeSceneLoad() {
    // Loads that no edit asked for keep the cached assets and the launch as they are.
    if (!sceneDirty) return;
    sceneDirty = false;
    // Templates and texts are read again; the scene about to load is their only user.
    Assets::Clear();
    SceneList::Reload();
    // resumeStage is -1 when no stage start asked for the load, as after a failed load, and the
    // launch then begins at stage 0.
    if (relaunch) relaunch(std::max(resumeStage, 0));
    resumeStage = -1;
}

void LiveReload::SceneLoadFailed(const std::string& message) {
    sceneDirty = false;
    errors["scene '" + sceneName + "'"] = message;
    Log::Error("Live reload: scene '{}' did not load: {}; the game waits for the next edit", sceneName,
               message);
    errorLabel.Reset();
    ShowErrors();
}

void LiveReload::AfterSceneLoad() {
    SetError("scene '" + sceneName + "'", "");
    if (GameManager* game = GameManager::Existing()) game->BeforeStageStart = [this] { OnStageStart(); };
    // The old label went with the old scene; ShowErrors below makes another if errors remain.
    errorLabel.Reset();
    pending.clear(); // the new scene parsed every script afresh
    ShowErrors();
}

void LiveReload::SetError(const std::string& relative, const std::string& text) {
    if (text.empty()) {
        // erase returns how many entries went, so the message is logged for a file that had an
        // error and not for an ordinary good edit.
        if (errors.erase(relative)) Log::Info("Live reload: {} loads again", relative);
        return;
    }
    errors[relative] = text;
    Log::Error("Live reload: {} (the old version stays in use)", text);
}

std::string LiveReload::ErrorText() const {
    std::string all;
    for (const auto& [file, text] : errors)
        all += (all.empty() ? "" : "\n") + text;
    return all;
}

// A red caption over the game while an edit cannot be used.
void LiveReload::ShowErrors() {
    const std::string text = ErrorText();
    Text* label = errorLabel.Get();
    if (!label && !text.empty()) {
        GameObject* canvas = engine.ActiveScene().Find("Canvas");
        if (!canvas) {
            // A scene that did not load left nothing to draw on: the error gets a screen of its own.
            canvas = engine.ActiveScene().CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>();
        }
        GameObject* o = engine.ActiveScene().CreateObject("LiveReloadError", &canvas->transform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->AnchorMin = {0.02f, 0.62f};
        rect->AnchorMax = {0.98f, 0.80f};
        rect->SizeDelta = {0, 0};
        label = o->AddComponent<Text>();
        label->FontSize = 22;
        label->Color = Color{1, 0.4f, 0.3f, 1};
        label->OutlineWidth = 2;
        errorLabel = label;
    }
    if (label) {
        label->SetText(text.empty() ? "" : "Not reloaded: " + text);
        label->gameObject()->SetActive(!text.empty());
    }
}
