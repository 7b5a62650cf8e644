#pragma once
// The player's kicking position. It holds the next ball at the spawn point, turns aim drags into
// yaw and pitch within soft-banded limits, draws the held ball's predicted path, and kicks the ball
// when the finger is lifted outside the cancel zone; after a kick it waits a cooldown and places a
// fresh ball of the selected type. The ball leaves when the kicker's foot meets it: the kick clip's
// contact event, passed on by the player's animation listener (KickContact). A kicker without such
// a clip (no model, a test's bare stand) kicks on a timer of KickDelay, the contact's time.
//
// The frame (Update): cancel button, aim dot opacity, limits, held ball's type, cooldown, camera
// pivot yaw, path, path tint, path crawl. After the frame (LateUpdate): finger follow and cancel zone.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/Material.h"
#include "Shooting/BallProjectile.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class BallProjectile;
class CanvasGroup;
class Image;
class LineRenderer;
class Text;

class BallLauncher : public GameComponent {
    KR_GAME_COMPONENT(BallLauncher)
public:
    static constexpr float KickDelay = 0.215f;
    static constexpr float CancelZoneHeight = 0.075f; // of the screen height, from the bottom

    // --- tuning ---
    float defaultLaunchForce = 30;
    float yawMin = -40, yawMax = 40;
    float pitchMin = 10, pitchMax = 40;
    float softClipYaw = 10;
    float softClipPitch = 5;
    float shootCooldown = 0.5f;
    int previewPointCount = 40; // path points when there is no dots container

    // --- scene references ---
    Handle<GameObject> ballSpawn;   // where the held ball sits; its rotation is the aim's base frame
    Handle<GameObject> cameraPivot; // turned with the aim's yaw
    Handle<GameObject> mainCamera;  // the camera under the pivot
    Handle<GameObject> cameraMount; // where the camera normally sits
    Handle<GameObject> ballTemplate;
    Handle<LineRenderer> previewLine;
    Handle<GameObject> previewDotsContainer;
    Handle<GameObject> aimDotTransform;
    Handle<Image> aimDotCheck;
    std::string iconKick = "kick", iconCancel = "cancel";
    AudioClipRef cancelSound; // optional: played on the launcher's sound source when a kick is called off
    Handle<GameObject> ballStatusPanel;
    Handle<Image> ballStatusIcon;
    Handle<Text> ballStatusQuantity;
    Handle<GameObject> ballCancelPanel;
    Handle<GameObject> cancelContainer;
    Handle<GameObject> cancelButton;
    Handle<GameObject> handIcon;
    Handle<GameObject> windEffect;

    // --- set by the controls tutorial ---
    bool tutorialRunning = false, tutorialDragging = false;
    Vec3 simulatedPointer{0, 0, 0}; // in screen heights

    static void Fields(FieldList<BallLauncher>& f);

    bool SingleInstance() const override { return true; }

    void Reset();
    // The manager's name for Reset at stage starts and room changes.
    void ResetLauncher() { Reset(); }
    void ClearCurrentBall();
    void OnAimStart();
    void OnAimDrag(Vec2 delta);
    void OnAimEnd(bool accept);
    Quat GetAimRotation(float yawScale, float pitchScale) const;
    Vec3 GetLaunchVector() const;
    // A kick's launch for any aim, without turning the launcher: the aim's base frame and the
    // force, read once, for searches that try many aims. LaunchVector(CurrentAim()) is
    // GetLaunchVector(), and so is Launch(Yawed(yaw), Pitched(pitch)) for a grid of aims.
    struct LaunchFrame {
        Quat Base{1, 0, 0, 0};
        Vec3 Spawn{0, 0, 0};
        float Force = 0;
        Vec3 LaunchVector(Vec2 aim) const { return Launch(Yawed(aim.x), Pitched(aim.y)); }
        Quat Yawed(float yaw) const;
        static Quat Pitched(float pitch);
        Vec3 Launch(const Quat& yawed, const Quat& pitched) const;
    };
    LaunchFrame CurrentLaunchFrame() const;
    // The path SetTrajectoryPoints draws, two physics steps between points, into `points`.
    static void PredictPath(Vec3 startPosition, Vec3 startVelocity, float timeScale, float dragCoefficient,
                            std::span<Vec3> points);
    // The same path one point at a time, for a search that can stop part way along it.
    class PathWalk {
    public:
        PathWalk(Vec3 startPosition, Vec3 startVelocity, float timeScale, float dragCoefficient);
        Vec3 Next(); // the point two physics steps on

    private:
        Vec3 p, v, g;
        float s, k;
    };
    Vec3 GetCameraRestingPosition() const;
    Quat GetCameraRestingRotation() const;
    void SetTrajectoryPoints(Vec3 startPosition, Vec3 startVelocity, float timeScale, float dragCoefficient);
    void SpawnBall();
    void Shoot();
    // The kicker's foot meets the ball: the kick under way launches it (in this frame's routines).
    void KickContact();
    // The kick under way waits for the kicker's contact event rather than the timer.
    bool KickWaitsForContact() const { return shootLock && contactKick; }
    void UpdateAimStatus();

    // The controls tutorial (BallLauncherTutorial.cpp): the launcher takes the aim from the player,
    // draws a loop with a simulated finger, aims at `target` and kicks, all through the aim
    // operations a real drag uses. About 6 seconds.
    void StartControlsTutorial(Vec3 target);
    Routine DoControlsTutorial(Vec3 target);
    bool IsTutorialRunning() const { return tutorialRunning; }
    // Ends a running tutorial at once and gives the controls back (a restart in the middle of it).
    void StopControlsTutorial();

    // The camera's resting pose for the manager's camera moves: the mount's world pose (or the
    // launcher's own without a mount).
    Vec3 RestingPosition() const;
    Quat RestingRotation() const;

    // --- read-only state ---
    Vec2 CurrentAim() const { return currentAim; }
    void SetAim(Vec2 aim) { currentAim = aim; }
    BallProjectile* CurrentBall() const { return currentBall.Get(); }
    float Cooldown() const { return cooldown; }
    bool ShootLock() const { return shootLock; }
    bool InCancelZone() const { return cancelZone; }
    float AimAlphaCeiling() const { return aimAlphaCeiling; }
    float DotAlpha() const { return dotAlpha; }
    float AimDotAlpha() const { return aimDotAlpha; }
    float BallDragCoefficient() const { return ballDragCoefficient; }
    const std::vector<Vec3>& PreviewPoints() const { return previewPoints; }
    const std::string& StatusText() const { return statusText; }
    int Kicks() const { return kicks; }
    // The kick under way was the controls tutorial's, not the player's.
    bool KickIsDemonstration() const { return demonstrationKick; }

protected:
    void InternalSetup() override;

public:
    void Update() override;
    void LateUpdate() override;

private:
    Routine ActualShoot();
    bool KickerAnimated() const;
    bool KickerAwaitsContact() const;
    Vec3 SpawnPosition() const;
    bool Vibration() const;

    Vec2 currentAim{0, 25};
    Handle<BallProjectile> currentBall;
    float cooldown = 0;
    bool shootLock = false;
    bool demonstrationKick = false;
    bool contactKick = false;    // this kick leaves on the kicker's contact event
    bool contactReached = false; // and the event came
    bool cancelZone = false;
    float aimAlphaCeiling = 0;
    float dotAlpha = 0;
    float aimDotAlpha = 0;
    Handle<CanvasGroup> aimDotGroup; // the aim dot's opacity, found at set-up
    float ballDragCoefficient = 0;
    std::vector<Vec3> previewPoints;
    Vec2 lineScroll{0, 0};
    Color previewLineTint{1, 1, 1, 0};
    Vec3 defaultCameraOffset{0, 0, 0};
    Quat defaultCameraRotation{1, 0, 0, 0};
    std::string statusText;
    int kicks = 0;
    bool setupDone = false;
    RoutineHandle kick;
    RoutineHandle tutorial;
    Quat lastPivotRotation{0, 0, 0, 0};
};
