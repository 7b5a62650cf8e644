/*
 * Turns drags into an aim, previews the flight and kicks the held ball. The aim panel's events
 * change currentAim, Update draws the path from it, and Shoot starts the ActualShoot routine,
 * which launches the ball and starts the cooldown whose end makes Update call SpawnBall. shootLock
 * covers the time from Shoot to launch: drags and further kicks are ignored while it is set.
 * LateUpdate sets cancelZone from the pointer's height, and OnAimEnd reads it to choose between a
 * kick and a cancel. InternalSetup must run before Reset can place a ball.
 */
#include "Shooting/BallLauncher.h"

#include "Core/GameManager.h"
#include "Core/PlayerAnimationListener.h"
#include "Platform/Animator.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallProjectile.h"
#include "Storage/SettingsManager.h"

#include <cmath>

KR_COMPONENT(BallLauncher);

void BallLauncher::Fields(FieldList<BallLauncher>& f) {
    f.Add("defaultLaunchForce", &BallLauncher::defaultLaunchForce)
        .Add("cancelSound", &BallLauncher::cancelSound)
        .Add("yawMin", &BallLauncher::yawMin)
        .Add("yawMax", &BallLauncher::yawMax)
        .Add("pitchMin", &BallLauncher::pitchMin)
        .Add("pitchMax", &BallLauncher::pitchMax)
        .Add("softClipYaw", &BallLauncher::softClipYaw)
        .Add("softClipPitch", &BallLauncher::softClipPitch)
        .Add("shootCooldown", &BallLauncher::shootCooldown)
        .Add("previewPointCount", &BallLauncher::previewPointCount)
        .Add("ballSpawn", &BallLauncher::ballSpawn)
        .Add("cameraPivot", &BallLauncher::cameraPivot)
        .Add("mainCamera", &BallLauncher::mainCamera)
        .Add("cameraMount", &BallLauncher::cameraMount)
        .Add("ballTemplate", &BallLauncher::ballTemplate)
        .Add("previewLine", &BallLauncher::previewLine)
        .Add("previewDotsContainer", &BallLauncher::previewDotsContainer)
        .Add("aimDotTransform", &BallLauncher::aimDotTransform)
        .Add("aimDotCheck", &BallLauncher::aimDotCheck)
        .Add("iconKick", &BallLauncher::iconKick)
        .Add("iconCancel", &BallLauncher::iconCancel)
        .Add("ballStatusPanel", &BallLauncher::ballStatusPanel)
        .Add("ballStatusIcon", &BallLauncher::ballStatusIcon)
        .Add("ballStatusQuantity", &BallLauncher::ballStatusQuantity)
        .Add("ballCancelPanel", &BallLauncher::ballCancelPanel)
        .Add("cancelContainer", &BallLauncher::cancelContainer)
        .Add("cancelButton", &BallLauncher::cancelButton)
        .Add("handIcon", &BallLauncher::handIcon)
        .Add("windEffect", &BallLauncher::windEffect);
}

namespace {
void Show(const Handle<GameObject>& o, bool on) {
    if (GameObject* g = o.Get()) g->SetActive(on);
}

// Puts a screen UI element at a pointer position (pixels); an element outside a UI parent takes
// the pixels as its position.
void PlaceAt(const Handle<GameObject>& o, Vec2 pixels, bool keepY) {
    GameObject* g = o.Get();
    if (!g) return;
    auto* rect = g->GetComponent<RectTransform>();
    Transform* up = g->transform().Parent();
    auto* parentRect = up ? up->Owner()->GetComponent<RectTransform>() : nullptr;
    if (rect && parentRect) {
        Vec2 local;
        if (!parentRect->ScreenPointToLocal(pixels, local)) return;
        const UIRect r = parentRect->Rect();
        // Moves the origin to the element's lower anchor. In a parent rect with Min (-400,-300)
        // and Size (800,600), an AnchorMin of (0,0) lies at (-400,-300), so the local point (0,0)
        // becomes (400,300).
        Vec2 anchored = local - (r.Min + r.Size * rect->AnchorMin);
        if (keepY) anchored.y = rect->AnchoredPosition.y;
        rect->AnchoredPosition = anchored;
        return;
    }
    const Vec3 p = g->transform().Position();
    g->transform().SetPosition({pixels.x, keepY ? p.y : pixels.y, p.z});
}
} // namespace

bool BallLauncher::Vibration() const {
    return SettingsManager::Get(Pref::VibrationFeedback).BoolValue();
}

void BallLauncher::InternalSetup() {
    if (GameObject* cam = mainCamera.Get()) {
        defaultCameraOffset = cam->transform().LocalPosition();
        defaultCameraRotation = cam->transform().LocalRotation();
    }
    if (GameObject* t = ballTemplate.Get())
        if (auto* body = t->GetComponent<Rigidbody>()) ballDragCoefficient = body->Drag;
    Log::Info("Ball drag coefficient: " + std::to_string(ballDragCoefficient));
    if (LineRenderer* line = previewLine.Get()) line->GetMaterial(); // own copy: tint and offset per launcher
    if (GameObject* dot = aimDotTransform.Get()) aimDotGroup = dot->GetComponent<CanvasGroup>();
    const int n = previewDotsContainer ? previewDotsContainer->transform().ChildCount() : previewPointCount;
    // The size fixed here sets how far ahead the path reaches. At least two points are kept, since
    // a container without children would give 0 and a line needs two.
    previewPoints.assign(static_cast<size_t>(std::max(2, n)), Vec3{0, 0, 0});
    if (GMgr) {
        auto* panel = GMgr->GetGameComponent<AimPanel>();
        panel->aimStart.AddListener([this] { OnAimStart(); });
        panel->aimDelta.AddListener([this](Vec2 d) { OnAimDrag(d); });
        panel->aimEnd.AddListener([this](bool accept) { OnAimEnd(accept); });
    }
    // Set before Reset, which places the first ball only when this is true.
    setupDone = true;
    Reset();
}

// The kick routine is stopped first, or it would still launch the ball after the lock is lifted.
// The aim goes back to the centre: with the default limits yaw is (-40 + 40) / 2 = 0 and pitch (10
// + 40) / 2 = 25. A ball already held is kept; one is spawned only when there is none.
void BallLauncher::Reset() {
    StopRoutine(kick);
    StopControlsTutorial();
    cooldown = 0;
    dotAlpha = 0;
    shootLock = false;
    currentAim = {(yawMin + yawMax) / 2, (pitchMin + pitchMax) / 2};
    if (cameraPivot) {
        lastPivotRotation = GetAimRotation(1, 0);
        cameraPivot->transform().SetRotation(lastPivotRotation);
    }
    if (setupDone && !currentBall) SpawnBall();
}

// Forgets the ball without destroying it. With the cooldown at 0 Update places no new one, so the
// next ball comes from Reset or a direct SpawnBall call.
void BallLauncher::ClearCurrentBall() {
    StopRoutine(kick); // a kick in progress has no ball left to launch
    shootLock = false;
    currentBall.Reset();
}

Vec3 BallLauncher::SpawnPosition() const {
    return ballSpawn ? ballSpawn->transform().Position() : transform()->Position();
}

// The yaw turns in the base frame and the pitch then turns about the yawed right axis. A scale of
// 0 drops that turn: the camera pivot asks for (1, 0) and so gets yaw alone.
Quat BallLauncher::GetAimRotation(float yawScale, float pitchScale) const {
    const Quat base = ballSpawn ? ballSpawn->transform().Rotation() : transform()->Rotation();
    return base * Rotations::AngleAxis(currentAim.x * yawScale, Vectors::Up) *
           Rotations::AngleAxis(-currentAim.y * pitchScale, Vectors::Right);
}

Vec3 BallLauncher::GetLaunchVector() const {
    return CurrentLaunchFrame().LaunchVector(currentAim);
}

BallLauncher::LaunchFrame BallLauncher::CurrentLaunchFrame() const {
    const Transform& base = ballSpawn ? ballSpawn->transform() : *transform();
    return {base.Rotation(), SpawnPosition(), defaultLaunchForce};
}

// The same products, in the same order, as GetAimRotation(1, 1) * Vectors::Forward.
Quat BallLauncher::LaunchFrame::Yawed(float yaw) const {
    return Base * Rotations::AngleAxis(yaw, Vectors::Up);
}
Quat BallLauncher::LaunchFrame::Pitched(float pitch) {
    return Rotations::AngleAxis(-pitch, Vectors::Right);
}
// Split from the two turns so a search over a grid builds each turn once: 80 yaws and 30 pitches
// take 110 turns, not 4800.
Vec3 BallLauncher::LaunchFrame::Launch(const Quat& yawed, const Quat& pitched) const {
    return yawed * pitched * Vectors::Forward * Force;
}

Vec3 BallLauncher::GetCameraRestingPosition() const {
    return cameraPivot ? cameraPivot->transform().TransformPoint(defaultCameraOffset) : RestingPosition();
}

Quat BallLauncher::GetCameraRestingRotation() const {
    return cameraPivot ? cameraPivot->transform().Rotation() * defaultCameraRotation : RestingRotation();
}

Vec3 BallLauncher::RestingPosition() const {
    return cameraMount ? cameraMount->transform().Position() : transform()->Position();
}

Quat BallLauncher::RestingRotation() const {
    return cameraMount ? cameraMount->transform().Rotation() : transform()->Rotation();
}

// Only the limit being approached slows the drag, by the square of the share of the soft band
// still left. With yawMin -40 and a band of 10, yaw -35 gives a = 0.5, so a delta of -4 moves the
// yaw by -4 * 0.25 = -1. At the limit the factor is 0, while a drag back uses the other side's
// factor.
void BallLauncher::OnAimDrag(Vec2 delta) {
    if (!PlayerInControl() || shootLock) return;
    float& yaw = currentAim.x;
    float& pitch = currentAim.y;
    const float a = Mathf::InverseLerp(yawMin, yawMin + softClipYaw, yaw);
    const float b = Mathf::InverseLerp(yawMax, yawMax - softClipYaw, yaw);
    const float c = Mathf::InverseLerp(pitchMin, pitchMin + softClipPitch, pitch);
    const float d = Mathf::InverseLerp(pitchMax, pitchMax - softClipPitch, pitch);
    yaw += delta.x * (delta.x < 0 ? a * a : b * b);
    pitch += delta.y * (delta.y < 0 ? c * c : d * d);
    yaw = Mathf::Clamp(yaw, yawMin, yawMax);
    pitch = Mathf::Clamp(pitch, pitchMin, pitchMax);
}

// The steps depend on their order: the aim is clamped before the pivot and the path use it, and
// the cooldown runs before the path so that a ball spawned in this frame has its path drawn at
// once.
void BallLauncher::Update() {
    const float dt = Time::DeltaTime();
    const bool canShoot = GMgr && GMgr->CanShoot();
    AimPanel* panel = GMgr ? GMgr->GetGameComponent<AimPanel>() : nullptr;
    // 1. cancel button
    if (!PlayerInControl() && cancelButton && cancelButton->ActiveSelf()) Show(cancelButton, false);
    // 2. aim dot opacity
    const bool aiming = (panel && panel->IsDragging() && canShoot) || (tutorialRunning && tutorialDragging);
    aimDotAlpha = Mathf::Clamp01(aimDotAlpha + (aiming ? 10 : -5) * dt);
    if (CanvasGroup* group = aimDotGroup.Get()) group->Alpha = aimDotAlpha;
    // 3. limits (effects may have moved one)
    currentAim.x = Mathf::Clamp(currentAim.x, yawMin, yawMax);
    currentAim.y = Mathf::Clamp(currentAim.y, pitchMin, pitchMax);
    // 4. the held ball shows the selected type
    if (BallProjectile* ball = currentBall.Get(); ball && GMgr && ball->TypeID() != GMgr->SelectedBallID())
        ball->SetType(GMgr->SelectedBallType(), GMgr->SelectedBallID());
    // 5. cooldown, standing still while balls are out or shooting is off
    if (cooldown > 0) {
        ScoringSystem* scoring = GMgr ? GMgr->Scoring() : nullptr;
        if (scoring && scoring->HasBalls() && canShoot) cooldown -= dt;
        // SpawnBall sets the cooldown back to exactly 0, which the path step below tests with ==;
        // a small negative remainder would keep the path hidden.
        if (cooldown <= 0) SpawnBall();
    }
    // 6. the view turns with the yaw only (written when the yaw or the stand moved, so the camera
    // moves of the manager may also set the pivot between aims)
    if (cameraPivot) {
        const Quat pivot = GetAimRotation(1, 0);
        if (pivot != lastPivotRotation) {
            cameraPivot->transform().SetRotation(pivot);
            lastPivotRotation = pivot;
        }
    }
    // 7. path
    if (cooldown == 0 && canShoot) {
        dotAlpha = 1;
        SetTrajectoryPoints(SpawnPosition(), GetLaunchVector(), 1, ballDragCoefficient);
    } else {
        dotAlpha = std::max(0.0f, dotAlpha - 2 * dt);
    }
    // 8. tint and 9. crawl
    previewLineTint.a = std::min(aimAlphaCeiling, dotAlpha);
    // Stands still when the ceiling is 0. At a ceiling of 1 it moves 5 * 0.95 = 4.75 per second; a
    // 0.02 s frame takes 0 to -0.095, and subtracting the floor of -1 wraps it to 0.905, so the
    // offset stays between 0 and 1.
    lineScroll.x -= 5 * Mathf::Clamp01(aimAlphaCeiling - 0.05f) * dt;
    lineScroll.x -= std::floor(lineScroll.x);
    if (LineRenderer* line = previewLine.Get()) {
        Material& m = line->GetMaterial();
        m.SetColor("_TintColor", previewLineTint);
        m.SetTextureOffset("_MainTex", lineScroll);
        line->SetEnabled(previewLineTint.a > 0);
    }
}

void BallLauncher::LateUpdate() {
    Engine* engine = Engine::CurrentOrNull();
    AimPanel* panel = GMgr ? GMgr->GetGameComponent<AimPanel>() : nullptr;
    if (!engine || !panel) return;
    const float h = static_cast<float>(std::max(1, engine->GetInput().ScreenHeight()));
    Vec2 pointer;
    if (panel->IsDragging() && GMgr->CanShoot())
        pointer = tutorialRunning ? Vec2{simulatedPointer.x * h, simulatedPointer.y * h}
                                  : engine->GetInput().PointerPosition();
    else if (tutorialRunning && tutorialDragging)
        pointer = {simulatedPointer.x * h, simulatedPointer.y * h};
    else
        return;
    const Vec2 bounds = panel->XAimPositionBounds();
    pointer.x = Mathf::Clamp(pointer.x, bounds.x, bounds.y);
    // The tutorial's hand presses where its simulated finger is.
    if (tutorialRunning && tutorialDragging) PlaceAt(handIcon, pointer, false);
    // On a screen 1000 pixels high the zone reaches up to 75; inside it the dot is held at 80,
    // just above the edge.
    if (pointer.y > CancelZoneHeight * h) {
        cancelZone = false;
        PlaceAt(aimDotTransform, pointer, false);
        PlaceAt(cancelContainer, pointer, true);
        Show(ballCancelPanel, false);
        Show(ballStatusPanel, true);
        aimAlphaCeiling = 1;
    } else {
        // cancelZone still holds the previous answer here, so the warning is felt once on entry,
        // not in every frame inside.
        if (!cancelZone && Vibration()) Haptics::Warning();
        cancelZone = true;
        PlaceAt(aimDotTransform, {pointer.x, 0.08f * h}, false);
        PlaceAt(cancelContainer, pointer, true);
        Show(ballCancelPanel, true);
        Show(ballStatusPanel, false);
        aimAlphaCeiling = 0;
    }
}

void BallLauncher::OnAimStart() {
    if (!PlayerInControl()) return;
    aimAlphaCeiling = 1;
    UpdateAimStatus();
    if (Image* check = aimDotCheck.Get()) check->gameObject()->SetActive(false);
    cancelZone = false;
    Show(ballCancelPanel, false);
    Show(ballStatusPanel, true);
    Show(cancelButton, true);
    if (Vibration()) Haptics::Selection();
}

void BallLauncher::OnAimEnd(bool accept) {
    if (!PlayerInControl()) return;
    Image* check = aimDotCheck.Get();
    if (accept && !cancelZone) {
        if (Vibration()) Haptics::Selection();
        if (check) check->Sprite = iconKick;
        Shoot();
    } else {
        if (Vibration()) {
            if (cancelZone)
                Haptics::Selection();
            else
                Haptics::Warning();
        }
        if (check) check->Sprite = iconCancel;
        if (auto* audio = GetComponent<AudioSource>(); audio && cancelSound) audio->PlayOneShot(cancelSound);
    }
    Show(cancelButton, false);
    if (check) check->gameObject()->SetActive(true);
    UpdateAimStatus();
    aimAlphaCeiling = 0;
}

// A request that cannot be met is dropped, not kept for later: one kick at a time, and none during
// the cooldown or without a held ball.
void BallLauncher::Shoot() {
    if (shootLock || !GMgr || !GMgr->CanShoot() || cooldown > 0 || !currentBall) return;
    shootLock = true;
    demonstrationKick = tutorialRunning;
    contactKick = KickerAnimated();
    // Reset can stop a kick between its contact and its launch, leaving this true; cleared here,
    // it cannot release the new kick at once.
    contactReached = false;
    if (GMgr->playerAnimator) GMgr->playerAnimator->SetTrigger("Kick");
    kick = StartRoutine(ActualShoot());
}

// Contact events outside a kick, or during one that runs on the timer, are ignored. The flag only
// ends the wait in ActualShoot; the launch happens there.
void BallLauncher::KickContact() {
    if (shootLock && contactKick) contactReached = true;
}

// A kicker whose kick clip announces the contact, with a listener to pass it on.
bool BallLauncher::KickerAnimated() const {
    const Animator* a = GMgr ? GMgr->playerAnimator.Get() : nullptr;
    return a && a->IsActiveAndEnabled() && a->GetComponent<PlayerAnimationListener>() &&
           a->Announces("Kick", PlayerAnimationListener::KickEvent);
}

bool BallLauncher::KickerAwaitsContact() const {
    const Animator* a = GMgr ? GMgr->playerAnimator.Get() : nullptr;
    return a && a->Awaits(PlayerAnimationListener::KickEvent);
}

Routine BallLauncher::ActualShoot() {
    if (contactKick) {
        // The routine wakes every frame after the per-frame hooks, the animator's among them, so
        // the ball leaves in the frame of the contact, at the point of the frame the timer's did.
        const double due = Time::Now() + KickDelay;
        // This wait has no time limit of its own: while the animator still expects the event, the
        // ball can leave later than KickDelay.
        while (!contactReached && KickerAwaitsContact())
            co_await NextFrame{};
        // A kick cut short (a win's cheer, the kicker switched off) still leaves, on the timer.
        while (!contactReached && Time::Now() < due)
            co_await NextFrame{};
    } else {
        co_await WaitSeconds{KickDelay};
    }
    contactKick = contactReached = false;
    if (BallProjectile* ball = currentBall.Get()) {
        ball->transform()->SetParent(nullptr, true); // it flies in the world, not with the stand
        // The aim is read at this moment, not in Shoot; OnAimDrag has ignored drags since then, so
        // they cannot have moved it.
        ball->Launch(GetLaunchVector(), GMgr);
        ++kicks;
    }
    // Once let go, the flying ball is no longer given the selected type by Update.
    currentBall.Reset();
    shootLock = false;
    // Update spawns the next ball only from a cooldown above 0, so a setting of 0 becomes a tiny
    // wait instead of leaving the launcher empty.
    cooldown = shootCooldown > 0 ? shootCooldown : 1e-6f;
    if (Vibration()) Haptics::MediumImpact();
}

// Replaces the handle without looking for a ball already held; Reset checks for that before
// calling.
void BallLauncher::SpawnBall() {
    cooldown = 0;
    GameObject* original = ballTemplate.Get();
    if (!original) return;
    Transform* parent = ballSpawn ? &ballSpawn->transform() : transform();
    GameObject* copy = GetScene()->Spawn(*original, parent);
    copy->transform().SetLocalPosition({0, 0, 0});
    BallProjectile* ball = copy->GetComponent<BallProjectile>();
    if (!ball) {
        Log::Error("Ball template '" + original->Name() + "' has no BallProjectile");
        GetScene()->Destroy(copy);
        return;
    }
    currentBall = ball;
    if (Rigidbody* body = ball->rigidBody.Get()) {
        // While held, the ball must neither be moved by physics forces nor hit anything, so it
        // stays at the spawn point.
        body->SetDetectCollisions(false);
        body->SetKinematic(true);
    }
    if (GMgr) ball->SetType(GMgr->SelectedBallType(), GMgr->SelectedBallID());
}

void BallLauncher::SetTrajectoryPoints(Vec3 p, Vec3 v, float timeScale, float k) {
    if (previewPoints.empty()) return;
    PredictPath(p, v, timeScale, k, previewPoints);
    if (previewDotsContainer && previewDotsContainer->transform().ChildCount() > 0)
        previewDotsContainer->transform().GetChild(0)->SetPosition(p);
    if (LineRenderer* line = previewLine.Get()) line->SetPositions(previewPoints);
}

// Point i lies 2 * i physics steps ahead, so 40 points cover 78 steps. With timeScale 1 and a step
// of 0.02 s that is 1.56 s of flight.
void BallLauncher::PredictPath(Vec3 p, Vec3 v, float timeScale, float k, std::span<Vec3> points) {
    if (points.empty()) return;
    points[0] = p;
    PathWalk walk(p, v, timeScale, k);
    for (size_t i = 1; i < points.size(); ++i)
        points[i] = walk.Next();
}

BallLauncher::PathWalk::PathWalk(Vec3 start, Vec3 velocity, float timeScale, float drag)
    : p(start), v(velocity), g(Physics::Gravity()), s(Time::FixedDeltaTime() * timeScale), k(drag) {}

Vec3 BallLauncher::PathWalk::Next() {
    // The position moves with the velocity from before this step's gravity and drag; swapping the
    // two lines would shift the path. With s = 0.02 and k = 0.5, drag leaves 1 - 0.01 = 0.99 of
    // the speed per step.
    for (int step = 0; step < 2; ++step) {
        p += v * (s * 0.97087383f);
        v = (v + g * s) * (1 - s * k);
    }
    return p;
}

void BallLauncher::UpdateAimStatus() {
    if (!GMgr) return;
    const int count = GMgr->GetBallCount(GMgr->SelectedBallID());
    // The Unlimited count is a marker, not a number to show, so the panel reads SHOOT instead.
    statusText = count == GameManager::Unlimited ? "SHOOT" : std::to_string(count);
    if (Text* t = ballStatusQuantity.Get()) t->SetText(statusText);
    if (Image* icon = ballStatusIcon.Get())
        if (const BallDefinition* def = GMgr->SelectedBallType()) icon->Sprite = def->Icon;
}
