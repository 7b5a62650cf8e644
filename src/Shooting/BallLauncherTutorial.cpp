// The controls tutorial of the launcher: a simulated finger draws one loop on the screen, then
// steers the aim to a target, and lets go. Every movement goes through OnAimStart, OnAimDrag and
// OnAimEnd, so the player sees the path and the kick that such a drag would give.
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "GameUI/Announcer.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Time.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"

#include <cmath>

namespace {
// Eased progress from `from` to `to` at t in 0..1 (slow at both ends).
float SmoothStep(float from, float to, float t) {
    t = Mathf::Clamp01(t);
    t = t * t * (3 - 2 * t);
    return from + (to - from) * t;
}

void ShowHand(const Handle<GameObject>& hand, bool on) {
    if (GameObject* g = hand.Get()) g->SetActive(on);
}
} // namespace

void BallLauncher::StartControlsTutorial(Vec3 target) {
    StopControlsTutorial();
    tutorial = StartRoutine(DoControlsTutorial(target));
}

void BallLauncher::StopControlsTutorial() {
    StopRoutine(tutorial);
    if (!tutorialRunning) return;
    tutorialRunning = tutorialDragging = false;
    ShowHand(handIcon, false);
    if (AimPanel* panel = GMgr ? GMgr->GetGameComponent<AimPanel>() : nullptr) panel->SetEnabled(true);
}

Routine BallLauncher::DoControlsTutorial(Vec3 target) {
    constexpr float spinTime = 3;
    constexpr float sensitivity = 200; // aim degrees per screen height of finger motion
    constexpr float aimTime = 1;
    AimPanel* panel = GMgr ? GMgr->GetGameComponent<AimPanel>() : nullptr;

    // 1. Take the controls and put the finger at the bottom quarter of the screen's middle.
    tutorialRunning = true;
    if (panel) panel->SetEnabled(false);
    Engine* engine = Engine::CurrentOrNull();
    const float width = engine ? static_cast<float>(engine->GetInput().ScreenWidth()) : 0;
    const float height = engine ? static_cast<float>(engine->GetInput().ScreenHeight()) : 0;
    const float aspect = width > 0 && height > 0 ? width / height : 1;
    simulatedPointer = {0.5f * aspect, 0.25f, 0};
    Vec3 previousPoint = simulatedPointer;
    const float ellipseA = 0.15f * aspect, ellipseB = 0.05f * aspect;
    const Vec3 circleCenter = simulatedPointer + Vec3{ellipseA, 0, 0};
    currentAim = {(yawMin + yawMax) / 2, (pitchMin + pitchMax) / 2};
    co_await WaitSeconds{0.5f};

    // 2. Finger down.
    tutorialDragging = true;
    ShowHand(handIcon, true);
    OnAimStart();
    Announcer::Display(Util::AimHint(), Color{0, 1, 0, 1}, nullptr, 2);

    // 3. One loop, from its leftmost point over the top, clockwise on the screen, easing in and out.
    for (float phase = 0; phase < 1; phase += Time::UnscaledDeltaTime() / spinTime) {
        const float angle = SmoothStep(0, 2 * Mathf::PI, phase);
        simulatedPointer =
            circleCenter - Vec3{std::cos(angle) * ellipseA, 0, 0} + Vec3{0, std::sin(angle) * ellipseB, 0};
        const Vec3 delta = (simulatedPointer - previousPoint) * sensitivity;
        previousPoint = simulatedPointer;
        OnAimDrag({delta.x, delta.y});
        co_await NextFrame{};
    }

    // 4. Steer towards the target: its yaw from the spawn point's forward direction, and a low pitch.
    const Transform& spawn = ballSpawn ? ballSpawn->transform() : *transform();
    const Vec3 n = glm::normalize(target - spawn.Position());
    Vec2 flat{glm::dot(spawn.Right(), n), glm::dot(spawn.Forward(), n)};
    if (glm::length(flat) > 1e-6f) flat = glm::normalize(flat);
    const float theta = std::atan2(flat.y, flat.x);
    const Vec2 targetAim{(theta - Mathf::PI / 2) * -57.29578f, pitchMin + (pitchMax - pitchMin) * 0.15f};
    const Vec2 startingAim = currentAim;
    for (float phase = 0; phase < 1; phase += Time::UnscaledDeltaTime() / aimTime) {
        const float s = SmoothStep(0, 1, phase);
        const Vec2 wanted = startingAim + (targetAim - startingAim) * s;
        const Vec2 delta = wanted - currentAim;
        simulatedPointer += Vec3{delta.x / sensitivity, delta.y / sensitivity, 0};
        OnAimDrag(delta);
        co_await NextFrame{};
    }

    // 5. Tell the player what comes next.
    Announcer::Display("Release to shoot!", Color{1, 0.92f, 0.016f, 1}, nullptr, 2);
    co_await WaitSeconds{1.5f};

    // 6. Let go: the kick a player's release would make, then the controls go back.
    tutorialDragging = false;
    ShowHand(handIcon, false);
    OnAimEnd(true);
    if (panel) panel->SetEnabled(true);
    tutorialRunning = false;
    Log::Info("Controls tutorial over: the aim is the player's");
    co_await NextFrame{};
}
