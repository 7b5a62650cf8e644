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

#include <algorithm>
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

// The finger follows the aim's turn, but never into the cancel zone at the foot of the screen: a
// low kick would otherwise be let go there and cancelled.
void MoveFinger(Vec3& finger, Vec2 aimDelta, float sensitivity) {
    finger += Vec3{aimDelta.x / sensitivity, aimDelta.y / sensitivity, 0};
    finger.y = std::max(finger.y, 2 * BallLauncher::CancelZoneHeight);
}

// How close the launcher's predicted path for `aim` comes to `point`, and after how many path points.
struct Approach {
    float Miss = 1e30f;
    int Points = 0;
};

Approach ClosestApproach(const BallLauncher::LaunchFrame& frame, Vec2 aim, float drag, int points,
                         Vec3 point) {
    BallLauncher::PathWalk walk(frame.Spawn, frame.LaunchVector(aim), 1, drag);
    Approach best;
    Vec3 from = frame.Spawn;
    for (int i = 1; i < points; ++i) {
        const Vec3 to = walk.Next(), ab = to - from;
        const float len2 = glm::dot(ab, ab);
        const float along = len2 > 0 ? Mathf::Clamp01(glm::dot(point - from, ab) / len2) : 0.0f;
        const float miss = glm::length(from + ab * along - point);
        if (miss < best.Miss) best = {miss, i};
        from = to;
    }
    return best;
}

// The aim in the launcher's range whose path passes through `point`: a grid over the range, the
// flattest of the arcs that come close (the shortest flight, as a player would kick), then a
// pattern search down to a hundredth of a degree.
Vec2 AimThrough(const BallLauncher& launcher, Vec3 point) {
    const BallLauncher::LaunchFrame frame = launcher.CurrentLaunchFrame();
    const float drag = launcher.BallDragCoefficient();
    // As far as the path a player sees, and no shorter than two seconds of flight.
    const int points = std::max(static_cast<int>(launcher.PreviewPoints().size()), 60);
    const Vec2 lo{launcher.yawMin, launcher.pitchMin}, hi{launcher.yawMax, launcher.pitchMax};
    constexpr int steps = 48;
    constexpr float closeEnough = 0.25f; // a quarter of a board: any of these hits it
    Vec2 best = (lo + hi) * 0.5f;
    Approach bestApproach;
    bool bestClose = false;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            const Vec2 aim =
                lo + (hi - lo) * Vec2{static_cast<float>(i) / steps, static_cast<float>(j) / steps};
            const Approach a = ClosestApproach(frame, aim, drag, points, point);
            const bool close = a.Miss < closeEnough;
            const bool better = close ? !bestClose || a.Points < bestApproach.Points ||
                                            (a.Points == bestApproach.Points && a.Miss < bestApproach.Miss)
                                      : !bestClose && a.Miss < bestApproach.Miss;
            if (!better) continue;
            best = aim;
            bestApproach = a;
            bestClose = close;
        }
    for (float step = std::max(hi.x - lo.x, hi.y - lo.y) / steps; step > 0.01f; step *= 0.5f) {
        for (bool moved = true; moved;) {
            moved = false;
            for (const Vec2 d : {Vec2{step, 0}, Vec2{-step, 0}, Vec2{0, step}, Vec2{0, -step}}) {
                const Vec2 aim = glm::clamp(best + d, lo, hi);
                const Approach a = ClosestApproach(frame, aim, drag, points, point);
                if (a.Miss < bestApproach.Miss - 1e-5f) {
                    best = aim;
                    bestApproach = a;
                    moved = true;
                }
            }
        }
    }
    return best;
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

    // 4. Steer to the aim whose path, as the launcher predicts it, runs through the target.
    const Vec2 targetAim = AimThrough(*this, target);
    const Vec2 startingAim = currentAim;
    for (float phase = 0; phase < 1; phase += Time::UnscaledDeltaTime() / aimTime) {
        const float s = SmoothStep(0, 1, phase);
        const Vec2 wanted = startingAim + (targetAim - startingAim) * s;
        const Vec2 delta = wanted - currentAim;
        MoveFinger(simulatedPointer, delta, sensitivity);
        OnAimDrag(delta);
        co_await NextFrame{};
    }
    // The last frames of the ease stop just short of it, and the range's soft edge slows a drag
    // near it: the finger finishes the move.
    for (int i = 0; i < 30 && glm::length(targetAim - currentAim) > 1e-3f; ++i) {
        const Vec2 delta = targetAim - currentAim;
        MoveFinger(simulatedPointer, delta, sensitivity);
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
