#include "Platform/Engine.h"

#include "Platform/FrontEnd.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/MainThreadQueue.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {
Engine* current = nullptr;

volatile std::sig_atomic_t quitSignal = 0;

// Async-signal-safe only: a flag, alarm and _exit.
extern "C" void OnQuitSignal(int sig) {
    if (quitSignal != 0) ::_exit(128 + quitSignal); // asked twice: the player means it
    quitSignal = sig;
    ::alarm(2);
}

extern "C" void OnQuitDeadline(int) {
    ::_exit(128 + (quitSignal != 0 ? quitSignal : SIGALRM));
}
} // namespace

void Engine::InstallSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnQuitSignal;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the caller chose to ignore (nohup, a background job's SIGINT) stays ignored.
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
    action.sa_handler = OnQuitDeadline;
    ::sigaction(SIGALRM, &action, nullptr);
}

int Engine::QuitSignal() {
    return quitSignal;
}

Engine::Engine()
    : scene(std::make_unique<Scene>(this, "")), physics(std::make_unique<PhysicsWorld>()),
      input(std::make_unique<InputSystem>()), frontEnd(std::make_unique<FrontEnd>()), previous(current) {
    current = this;
}

Engine::~Engine() {
    // Components may still reach the engine while they are destroyed.
    scene->DestroyAll();
    routines.StopEverything();
    scene.reset();
    current = previous;
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("No engine is running");
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

void Engine::SetTimeScale(float scale) {
    time.TimeScale = std::max(0.0f, scale);
}

void Engine::SetFrontEnd(std::unique_ptr<FrontEnd> fe) {
    frontEnd = fe ? std::move(fe) : std::make_unique<FrontEnd>();
}

void Engine::Step(float frameSeconds, bool render) {
    // The frame, in this order:
    //  1. clocks advance (scaled time follows the time scale)
    //  2. window events (then a replay's recorded ones), then components meeting their first
    //     frame get Start
    //  3. pending pointer events go to the router (screen UI first, then the game)
    //     and callbacks that outside services handed over from their own threads
    //  4. physics: fixed 0.02 s steps of scaled time, at most 5 per frame; each step runs the
    //     physics hooks, one simulation step and its contact callbacks
    //  5. per-frame hooks (Update)
    //  6. timed routines whose wait is over
    //  7. after-frame hooks (LateUpdate)
    //  8. render
    //  9. deferred destruction, then a requested scene change
    frameSeconds = std::max(0.0f, frameSeconds);
    ++time.FrameCount;
    time.UnscaledDeltaTime = frameSeconds;
    time.DeltaTime = frameSeconds * time.TimeScale;
    time.UnscaledTime += frameSeconds;
    time.Time += time.DeltaTime;
    routines.SetClock(time.FrameCount, time.Time, time.UnscaledTime);

    // A close of the window and a quit signal take the one quit path, and the frame goes no further.
    if (!frontEnd->PollEvents(*this) || quitSignal != 0) {
        if (quitSignal != 0 && !quitRequested)
            Log::Info("Quitting on signal {}", static_cast<int>(quitSignal));
        Quit();
        return;
    }
    if (replayHook) {
        input->SetLiveMuted(false);
        const bool muted = liveInputMuted;
        liveInputMuted = false;
        replayHook->AfterEventsPolled(*this);
        liveInputMuted = muted;
        input->SetLiveMuted(muted);
    }
    scene->RunStarts();

    input->BeginFrame();
    MainThreadQueue::Drain();

    physicsAccumulator += time.DeltaTime;
    int steps = 0;
    const float frameDelta = time.DeltaTime;
    while (physicsAccumulator >= time.FixedDeltaTime - 1e-7 && steps < MaxPhysicsStepsPerFrame) {
        time.InFixedStep = true;
        time.DeltaTime = time.FixedDeltaTime;
        scene->RunFixedUpdates();
        physics->Step(time.FixedDeltaTime);
        time.FixedTime += time.FixedDeltaTime;
        time.InFixedStep = false;
        physicsAccumulator -= time.FixedDeltaTime;
        ++steps;
    }
    // Too far behind: drop what five steps could not cover rather than spiral.
    if (steps == MaxPhysicsStepsPerFrame)
        physicsAccumulator = std::fmod(physicsAccumulator, time.FixedDeltaTime);
    time.DeltaTime = frameDelta;

    scene->RunUpdates();
    routines.ResumeDue();
    scene->RunLateUpdates();
    if (render) frontEnd->Render(*this);
    scene->FlushDestroys(time.Time);

    if (!pendingScene.empty()) {
        std::string name;
        name.swap(pendingScene);
        LoadSceneNow(name);
    }
}

void Engine::RunFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames && !quitRequested; ++i)
        Step(frameSeconds);
}

void Engine::LoadScene(std::string name) {
    pendingScene = std::move(name);
}

void Engine::LoadSceneNow(const std::string& name) {
    if (!sceneLoader) throw std::logic_error("No scene loader is set");
    // Static state (launch parameters, tracking records) outlives a load; scene objects do not.
    scene->DestroyAll();
    routines.StopEverything();
    scene->SetName(name);
    sceneLoader(*scene, name);
}

void Engine::SetLiveInputMuted(bool muted) {
    liveInputMuted = muted;
    input->SetLiveMuted(muted);
}

void Engine::SetApplicationPaused(bool paused) {
    if (liveInputMuted) return;
    if (replayHook) replayHook->ApplicationEvent(false, paused);
    scene->BroadcastPause(paused);
}
void Engine::SetApplicationFocused(bool focused) {
    if (liveInputMuted) return;
    if (replayHook) replayHook->ApplicationEvent(true, focused);
    scene->BroadcastFocus(focused);
}

void Engine::Quit() {
    if (quitRequested) return;
    scene->BroadcastQuit();
    quitRequested = true;
}

// ---- static clocks ----
float Time::DeltaTime() {
    return Engine::Current().GetTime().DeltaTime;
}
float Time::UnscaledDeltaTime() {
    return Engine::Current().GetTime().UnscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return Engine::Current().GetTime().FixedDeltaTime;
}
float Time::TimeScale() {
    return Engine::Current().GetTime().TimeScale;
}
void Time::SetTimeScale(float s) {
    Engine::Current().SetTimeScale(s);
}
double Time::Now() {
    return Engine::Current().GetTime().Time;
}
double Time::UnscaledNow() {
    return Engine::Current().GetTime().UnscaledTime;
}
double Time::RealtimeSinceStartup() {
    return Engine::Current().GetTime().UnscaledTime;
}
uint64_t Time::FrameCount() {
    return Engine::Current().GetTime().FrameCount;
}
