/*
 * Moves the camera between stands and around points, and decides which rooms are live and how far
 * shadows reach. The moves are routines that set a pose, wait a frame and advance a phase from 0
 * to 1. Two flags keep other code off while they run: transitionPhase and cameraGimmick both stop
 * the yaw step in Update, and cameraGimmick also takes control from the player. TransitionCameraTo
 * does more than travel, since it can prepare the next stage at its highest point.
 * RampShadowDistance only stores a ramp, which Update then carries out.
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

// Camera moves: transitions, spins, room activity and shadow distance.

// ---- camera moves ----

void GameManager::SetupStartingPosition(GameObject* target) {
    // TransitionCameraTo later reads its final yaw from ShootingSpot, so this has to run before
    // the camera reaches the stand.
    if (!target || !ShootingSpot) return;
    ShootingSpot->transform().SetPose(target->transform().Position(), target->transform().Rotation());
}

// The current room runs, and in the campaign the next one is visible but frozen while the rest are
// switched off. The next index wraps: with 5 rooms and stage 4 it is room 0. With fewer than four
// rooms nothing is changed, and outside the campaign rooms are frozen but not hidden.
void GameManager::UpdateRoomActivity() {
    const int n = static_cast<int>(rooms.size());
    if (n < 4) return;
    const bool campaign = Mode == GameMode::ScriptedLevels;
    for (int i = 0; i < n; ++i) {
        SpawnerRoom* room = rooms[static_cast<size_t>(i)];
        if (i == stageID) {
            if (campaign) room->gameObject()->SetActive(true);
            room->Unfreeze();
        } else {
            room->Freeze(true);
            if (campaign) room->gameObject()->SetActive(i == (stageID + 1) % n);
        }
    }
}

Routine GameManager::SimpleCameraTransition(Vec3 targetPosition, Quat targetRotation, float time) {
    if (!MainCamera) co_return;
    Transform& cam = MainCamera->gameObject()->transform();
    const Vec3 startPos = cam.Position();
    const Quat startRot = cam.Rotation();
    // Jumps straight to the target, which also keeps zero out of the division below.
    if (time <= 0) {
        cam.SetPose(targetPosition, targetRotation);
        co_return;
    }
    transitionPhase = true;
    float phase = 0;
    for (;;) {
        const float s = Ease(phase);
        cam.SetPose(Vectors::Lerp(startPos, targetPosition, s), Blend(startRot, targetRotation, s));
        co_await NextFrame{};
        // Game time, so the move slows with the game and stands still while it is paused. A 0.5
        // second move at 0.05 seconds a frame advances by 0.1 each time.
        phase += Time::DeltaTime() / time;
        if (phase >= 1) {
            transitionPhase = false;
            // The last step usually overshoots 1, so the exact target is set instead of an eased
            // pose.
            cam.SetPose(targetPosition, targetRotation);
            co_return;
        }
    }
}

// The marker's pose is read once at the start. If the marker moves or disappears later, the camera
// still goes to the pose it had.
Routine GameManager::SimpleCameraTransition(Handle<GameObject> targetMarker, float time) {
    if (!targetMarker) co_return;
    const Vec3 position = targetMarker->transform().Position();
    const Quat rotation = targetMarker->transform().Rotation();
    co_await SimpleCameraTransition(position, rotation, time);
}

void GameManager::MoveCameraTo(GameObject* targetMarker, float time) {
    StartRoutine(SimpleCameraTransition(Handle<GameObject>(targetMarker), time));
}

void GameManager::ResetCamera() {
    if (Launcher)
        StartRoutine(SimpleCameraTransition(Launcher->RestingPosition(), Launcher->RestingRotation(), 0.25f));
}

// Travels in two legs, up to a point above and ahead of the stand and then down to it, with the
// stage set up in between when doSetup is true. Each leg divides by its share of time, so time
// must be above zero.
Routine GameManager::TransitionCameraTo(Vec3 targetPosition, Quat targetRotation, float time, bool doSetup) {
    // Without a camera the travel still takes its time, so the stage set-up and start keep their timing.
    if (!MainCamera) Log::Error("GameManager: no main camera to move between rooms");
    Transform* cam = MainCamera ? &MainCamera->gameObject()->transform() : nullptr;
    auto place = [cam](const Vec3& p, const Quat& q) {
        if (cam) cam->SetPose(p, q);
    };
    const Vec3 startPos = cam ? cam->Position() : targetPosition;
    const Quat startRot = cam ? cam->Rotation() : targetRotation;
    // The offset follows the target's own axes: three units along its forward and three along its
    // up direction.
    const Vec3 overviewPos =
        targetPosition + 3.0f * (targetRotation * Vectors::Forward) + 3.0f * (targetRotation * Vectors::Up);
    const Quat overviewRot = targetRotation * Rotations::AngleAxis(7, Vectors::Right);
    // A move of 2 seconds spends 1.5 on the way up and 0.5 on the way down.
    const float mainTime = 0.75f * time, backTime = 0.25f * time;
    transitionPhase = true;
    float phase = 0;
    // Up to the overview point.
    for (;;) {
        const float s = Ease(phase);
        place(Vectors::Lerp(startPos, overviewPos, s), Blend(startRot, overviewRot, s));
        co_await NextFrame{};
        phase += Time::DeltaTime() / mainTime;
        if (phase >= 1) break;
    }
    if (doSetup) {
        const int n = static_cast<int>(rooms.size());
        if (n > 3) {
            // Adding n before the remainder keeps the index from going negative: stage 0 of 5
            // rooms gives room 4.
            SpawnerRoom* previous = rooms[static_cast<size_t>((stageID + n - 1) % n)];
            previous->Freeze(true);
            if (Mode == GameMode::ScriptedLevels) previous->gameObject()->SetActive(false);
        }
        if (currentRoom) SetupStartingPosition(currentRoom->ShootingSpot.Get());
        Log::Info("Stage loaded!");
        const bool survival = Mode == GameMode::Survival;
        if (scoringSystem) scoringSystem->Reset(true, survival, survival);
        if (Launcher) Launcher->ResetLauncher();
        // Started but not awaited, so the first stage's routine runs beside the descent instead of
        // delaying it.
        StartRoutine(FirstStage());
    }
    // Down to the new stand.
    phase = 0;
    for (;;) {
        const float s = Ease(phase);
        place(Vectors::Lerp(overviewPos, targetPosition, s), Blend(overviewRot, targetRotation, s));
        co_await NextFrame{};
        phase += Time::DeltaTime() / backTime;
        if (phase >= 1) break;
    }
    transitionPhase = false;
    // The yaw step resumes once transitionPhase is false. Turning the spinner to the new stand now
    // means it has no old angle to swing back from.
    if (CameraSpinner && ShootingSpot)
        CameraSpinner->transform().SetRotation(
            Rotations::AngleAxis(YawOf(ShootingSpot->transform().Rotation()), Vectors::Up));
    // Set after the spinner has turned, so the camera ends exactly on the target even if that turn
    // moved it.
    place(targetPosition, targetRotation);
}

// Swings the camera to one side of the origin, half a circle around it and back, timed in real
// seconds so that it keeps moving when the game speed is 0. The game ends at speed 1, whatever it
// was before.
Routine GameManager::DoCameraSpin(Vec3 origin, float radius, float initialTimeScale, float spinTimeScale,
                                  bool playSounds) {
    if (!MainCamera) co_return;
    Transform& cam = MainCamera->gameObject()->transform();
    cameraGimmick = true;
    SetGameSpeed(initialTimeScale);
    // Keeps the point looked at, and with it the height of the arc, at 1 or above.
    origin.y = std::max(origin.y, 1.0f);
    const Vec3 startPos = cam.Position();
    const Quat startRot = cam.Rotation();
    Vec3 flat = startPos - origin;
    flat.y = 0;
    // Height is dropped so that the arc lies level around the origin.
    const Vec3 towardsOriginal = Vectors::Normalized(flat);
    const Vec3 right = glm::cross(towardsOriginal, cam.Up());
    const Vec3 arcStart = origin - right * radius;
    const Vec3 arcEnd = origin + right * radius;
    constexpr float inLength = 0.5f, spinLength = 3, outLength = 0.7f, smoothingTime = 0.5f;
    // One velocity is shared by all three parts, so the camera flows from one into the next
    // without a jolt.
    Vec3 velocity{0, 0, 0};
    Vec3 currentPosition = startPos;
    auto lookAtOrigin = [&](const Vec3& from) {
        return Rotations::LookRotation(Vectors::Normalized(origin - from), Vectors::Up);
    };
    auto smoothTo = [&](const Vec3& p, float smoothing) {
        // The floor is needed because the way out shrinks the smoothing towards 0.
        currentPosition = Vectors::SmoothDamp(currentPosition, p, velocity, std::max(0.0001f, smoothing),
                                              Time::UnscaledDeltaTime());
        cam.SetPosition(currentPosition);
    };
    if (playSounds && timeWarpAudio && timeSlowDown) timeWarpAudio->PlayOneShot(timeSlowDown);

    // In: swing to the start of the arc.
    float phase = 0;
    for (;;) {
        const Quat look = lookAtOrigin(cam.Position());
        smoothTo(Vectors::Lerp(startPos, arcStart, phase), smoothingTime);
        // The turn runs at twice the pace of the move, so the camera faces the origin fully from
        // the halfway point.
        cam.SetRotation(Blend(startRot, look, Mathf::Clamp01(2 * phase)));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / inLength;
        if (phase >= 1) break;
    }
    SetGameSpeed(spinTimeScale);
    // Spin: half a circle round the far side of the origin.
    phase = 0;
    for (;;) {
        // The angle falls from PI to 0. At PI the point is arcStart, at PI/2 it lies opposite the
        // camera's original side, and at 0 it is arcEnd, so the neighbouring parts join up.
        const float angle = Mathf::PI * (1 - phase);
        smoothTo(origin + right * radius * std::cos(angle) - towardsOriginal * radius * std::sin(angle),
                 smoothingTime);
        cam.SetRotation(lookAtOrigin(cam.Position()));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / spinLength;
        if (phase >= 1) break;
    }
    if (playSounds && timeWarpAudio && timeSpeedUp) timeWarpAudio->PlayOneShot(timeSpeedUp);
    // Out: back to where the camera was, speeding the game up again.
    phase = 0;
    for (;;) {
        // With a spin speed of 0.1, halfway out gives 0.55.
        SetGameSpeed(spinTimeScale + (1 - spinTimeScale) * phase);
        // Less smoothing towards the end lets the lagging camera catch up with its path.
        smoothTo(Vectors::Lerp(arcEnd, startPos, phase), smoothingTime * (1 - phase));
        // The view stays on the origin for three quarters of the way, then turns back: at phase
        // 0.875 it is half turned.
        cam.SetRotation(Blend(lookAtOrigin(cam.Position()), startRot, Mathf::Clamp01((phase - 0.75f) * 4)));
        co_await NextFrame{};
        phase += Time::UnscaledDeltaTime() / outLength;
        if (phase >= 1) break;
    }
    // Removes whatever lag the smoothing has left.
    cam.SetPose(startPos, startRot);
    SetGameSpeed(1);
    cameraGimmick = false;
    co_await NextFrame{};
}

void GameManager::SpinCameraAround(Vec3 point) {
    // Freezes the game on the way in and runs it at a tenth during the spin. The whole move takes
    // about 4.2 real seconds.
    StartRoutine(DoCameraSpin(point, 5, 0, 0.1f, true));
}

void GameManager::RampShadowDistance(float target, float time) {
    // Applies at once and cancels a ramp in progress, which would otherwise overwrite the value on
    // the next frame.
    if (time == 0) {
        animatingShadowDistance = false;
        Shadows::SetDistance(target);
        return;
    }
    // Starts from the distance in force now, so a ramp that replaces another one does not jump.
    shadowDistanceStart = Shadows::Distance();
    shadowPhase = 0;
    shadowDistanceTarget = target;
    // Phase per real second: a time of 2 gives 0.5.
    shadowAdjustSpeed = 1 / time;
    animatingShadowDistance = true;
}
