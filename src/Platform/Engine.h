#pragma once
// The frame loop. One engine runs at a time (Engine::Current()); it owns the active scene, the
// routines, physics, input and the front end (window or headless).
#include "Platform/RoutineScheduler.h"
#include "Platform/Time.h"

#include <functional>
#include <memory>
#include <string>

class Scene;
class PhysicsWorld;
class InputSystem;
class FrontEnd;
class Random;
class Engine;

// A replay's hold on the frame: after the window's events each frame, before anything consumes
// input (a playback feeds the frame's recorded events there), and every focus or pause change.
class ReplayHook {
public:
    virtual ~ReplayHook() = default;
    virtual void AfterEventsPolled(Engine& engine) = 0;
    virtual void ApplicationEvent(bool focus, bool on) = 0; // focus: focus changed, else pause
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current(); // throws when no engine exists
    static Engine* CurrentOrNull();

    Scene& ActiveScene() { return *scene; }
    RoutineScheduler& Routines() { return routines; }
    PhysicsWorld& Physics() { return *physics; }
    InputSystem& GetInput() { return *input; }
    const TimeState& GetTime() const { return time; }
    void SetTimeScale(float scale);

    // The window (desktop) or nothing (headless, the default). Owned by the engine.
    void SetFrontEnd(std::unique_ptr<FrontEnd> frontEnd);
    FrontEnd* GetFrontEnd() { return frontEnd.get(); }

    // Runs one frame of `frameSeconds` real time; a window catching up on frames draws only the last.
    void Step(float frameSeconds, bool render = true);
    // Headless driver: n frames of a fixed frame time.
    void RunFrames(int frames, float frameSeconds = 1.0f / 60.0f);

    // Scene changes happen at the end of the frame. The loader fills the new scene.
    using SceneLoaderFn = std::function<void(Scene&, const std::string& name)>;
    void SetSceneLoader(SceneLoaderFn loader) { sceneLoader = std::move(loader); }
    void LoadScene(std::string name); // at the end of this frame
    void LoadSceneNow(const std::string& name);
    const std::string& PendingScene() const { return pendingScene; }

    void SetApplicationPaused(bool paused);
    void SetApplicationFocused(bool focused);
    void Quit(); // OnApplicationQuit now; the main loop ends
    bool QuitRequested() const { return quitRequested; }

    void SetReplayHook(ReplayHook* hook) { replayHook = hook; }
    // A playback mutes the window's input, focus and pause; its hook's own feed goes through.
    void SetLiveInputMuted(bool muted);
    // SIGTERM, SIGINT and SIGHUP ask the running engine to quit as a close of the window does: the
    // next frame runs the quit path (OnApplicationQuit: settings saved, telemetry closed) and the
    // main loop ends, so the program writes its report and drains its saves on the way out. A second
    // signal, or a quit path that has not ended 2 s after the first, ends the process at once.
    // Installed before the window opens, so the window library keeps its hands off them.
    static void InstallSignalHandlers();
    // The signal that asked to quit, 0 when none did; the program's exit status is 128 + it.
    static int QuitSignal();

    static constexpr int MaxPhysicsStepsPerFrame = 5;

private:
    std::unique_ptr<Scene> scene;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<FrontEnd> frontEnd;
    RoutineScheduler routines;
    TimeState time;
    double physicsAccumulator = 0;
    SceneLoaderFn sceneLoader;
    std::string pendingScene;
    bool quitRequested = false;
    ReplayHook* replayHook = nullptr;
    bool liveInputMuted = false;
    Engine* previous = nullptr;
};
