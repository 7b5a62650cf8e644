/*
 * Plays the game by itself through pointer input: it picks a target, presses on the aim panel,
 * drags until the launcher's aim matches a solved shot, then releases to kick. Tick drives it all
 * and advances at most one stage of this per call, so a drag spans many ticks, with the chosen
 * target, the solution and the finger position kept between them. Targets just kicked at or found
 * out of reach sit in a pending list that keeps them from being picked again too soon. Game events
 * reset that state when a stage starts.
 */
#include "AutoPlayer.h"

#include "Core/GameManager.h"
#include "Core/GameMode.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/AimPanel.h"
#include "Shooting/BallLauncher.h"
#include "Storage/SettingsManager.h"
#include "Targets/BallTarget.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <algorithm>
#include <cmath>

namespace {
// The soft band factor the launcher applies to a drag in this direction at this aim.
float SoftFactor(float value, float delta, float lo, float hi, float band) {
    const float t =
        delta < 0 ? Mathf::InverseLerp(lo, lo + band, value) : Mathf::InverseLerp(hi, hi - band, value);
    return t * t;
}
} // namespace

// A negative error counts as zero, and the seed makes the sequence of aim errors repeatable. The
// event handlers capture this object, so it must stay at its address while they are subscribed.
AutoPlayer::AutoPlayer(Engine& e, GameManager& g, float aimErrorDegrees, uint64_t seed)
    : engine(e), game(g), aimError(std::max(0.0f, aimErrorDegrees)), errorSource(seed) {
    launcher = game.Launcher.Get();
    if (!launcher) launcher = engine.ActiveScene().FindFirst<BallLauncher>();
    if (!launcher) Log::Error("AutoPlayer: the scene has no BallLauncher, so nothing can be kicked");
    game.stageEndedEvent.Subscribe([this] {
        stageEnded = true;
        stageEndedAt = clock;
    });
    game.gameOverEvent.Subscribe([this] {
        gameOver = true;
        stageEndedAt = clock;
    });
    // The continue is counted before the flags are cleared, because the test needs both the game
    // over and the ad press from the run that just ended.
    game.stageStartedEvent.Subscribe([this] {
        // A run that goes on after the game-over offer's ad was watched: a continue.
        if (gameOver && adPressedAt >= 0) ++continuesTaken;
        adPressedAt = -1;
        stageEnded = gameOver = false;
        pending.clear();
    });
}

// The order matters: target tracking and waits advance even while a menu or a drag takes the tick,
// and shop and panels come before aiming, so a drag makes no progress while they are being
// handled.
void AutoPlayer::Tick(float dt) {
    clock += dt;
    if (done) return;
    TrackTargets(Time::DeltaTime());
    // Waits run on the engine's frame time, while clock and the aiming time use the dt passed in.
    const float scaled = Time::DeltaTime();
    // Until is the time left, not a moment on the clock. An entry also goes when its target no
    // longer exists.
    std::erase_if(pending, [&](Pending& p) {
        p.Until -= scaled;
        return p.Until <= 0 || !p.Target;
    });
    // Second half of a cancelled aim, one tick after the finger moved. Returning here keeps a new
    // press out of the same tick.
    if (pendingCancelRelease) {
        engine.GetInput().PointerReleased(PointerId, pointer);
        pendingCancelRelease = false;
        aimTarget.Reset();
        return;
    }
    if (HandleShop()) return;
    if (HandlePanels()) return;
    if (aiming) {
        StepAim(dt);
        return;
    }
    if (!ReadyToShoot()) return;
    if (HandleSwitcher()) return;
    if (BallTarget* target = PickTarget()) StartAim(*target);
}

// --- shooting ---

bool AutoPlayer::ReadyToShoot() const {
    if (!launcher || !game.CanShoot() || !game.CameraAttached() || game.InTransition()) return false;
    // Found once; looked for again only when the scene has replaced it.
    if (!aimPanel) aimPanel = engine.ActiveScene().FindFirst<AimPanel>();
    if (AimPanel* panel = aimPanel.Get(); !panel || !panel->IsActiveAndEnabled()) return false;
    return launcher->CurrentBall() && launcher->Cooldown() <= 0 && !launcher->ShootLock();
}

bool AutoPlayer::IsPending(const GameObject* target) const {
    return std::any_of(pending.begin(), pending.end(),
                       [&](const Pending& p) { return p.Target.Get() == target; });
}

BallTarget* AutoPlayer::PickTarget() const {
    SpawnerRoom* room = game.CurrentRoom();
    if (!room || !launcher) return nullptr;
    const Vec3 from = launcher->transform()->Position();
    // Bonus targets first (the last major target of a block ends it and takes the bonus away with
    // it), then the nearest.
    BallTarget* best = nullptr;
    bool bestBonus = false;
    float bestDistance = 0;
    for (TargetSpawner* spawner : room->AllSpawners()) {
        BallTarget* t = spawner->HasTarget() && !spawner->IsHiding() ? spawner->CurrentBallTarget() : nullptr;
        if (!t || t->dead || !t->gameObject()->ActiveInHierarchy() || IsPending(t->gameObject())) continue;
        const bool bonus = t->IsBonus();
        const float d = glm::length(t->transform()->Position() - from);
        // A bonus at distance 12 beats an ordinary target at 5; between two of the same kind the
        // nearer wins, and on a tie the first found stays.
        if (!best || (bonus && !bestBonus) || (bonus == bestBonus && d < bestDistance)) {
            best = t;
            bestBonus = bonus;
            bestDistance = d;
        }
    }
    return best;
}

// Estimates velocity from the change in position between calls: 0.1 units in 0.02 seconds gives 5
// units per second. A target seen for the first time has velocity zero until the next call.
void AutoPlayer::TrackTargets(float dt) {
    std::erase_if(tracks, [](const Track& t) { return !t.Target; });
    SpawnerRoom* room = game.CurrentRoom();
    if (!room) return;
    for (TargetSpawner* spawner : room->AllSpawners()) {
        BallTarget* t = spawner->HasTarget() ? spawner->CurrentBallTarget() : nullptr;
        if (!t) continue;
        const Vec3 now = t->transform()->Position();
        auto it = std::find_if(tracks.begin(), tracks.end(),
                               [&](const Track& k) { return k.Target.Get() == t->gameObject(); });
        if (it == tracks.end()) {
            tracks.push_back({Handle<GameObject>(t->gameObject()), now, Vec3{0, 0, 0}});
            continue;
        }
        // A frame of zero length keeps the previous velocity instead of dividing by zero.
        if (dt > 0) it->Velocity = (now - it->Last) / dt;
        it->Last = now;
    }
}

Vec3 AutoPlayer::VelocityOf(const GameObject* target) const {
    for (const Track& t : tracks)
        if (t.Target.Get() == target) return t.Velocity;
    return {0, 0, 0};
}

void AutoPlayer::StartAim(BallTarget& target) {
    wanted = Solve(target, false);
    if (wanted.Miss > HitRadius) {
        // Out of reach this frame (beyond the limits or the path's length): wait for another target.
        pending.push_back({Handle<GameObject>(target.gameObject()), 0.5f});
        return;
    }
    aimTarget = target.gameObject();
    aiming = true;
    aimSeconds = 0;
    error = {0, 0};
    // Drawn once per aim, separately for yaw and pitch, so the goal does not jitter during the
    // drag. With an error of 2, about two thirds of the draws on each axis fall within 2 degrees.
    // The distribution needs a deviation above zero, hence the test.
    if (aimError > 0) {
        std::normal_distribution<float> miss(0, aimError);
        error = {miss(errorSource), miss(errorSource)};
    }
    // Press in the middle of the panel: far from the cancel zone at the bottom and the edge bands.
    const int w = engine.GetInput().ScreenWidth(), h = engine.GetInput().ScreenHeight();
    pointer = {w * 0.5f, h * 0.55f};
    engine.GetInput().PointerPressed(PointerId, pointer);
}

// One step of a feedback loop: solve again for where the target is now, compare with the
// launcher's actual aim, and drag by the difference.
void AutoPlayer::StepAim(float dt) {
    aimSeconds += dt;
    GameObject* target = aimTarget.Get();
    BallTarget* bt = target ? target->GetComponent<BallTarget>() : nullptr;
    const bool gone = !bt || bt->dead || !bt->parentSpawner || !bt->parentSpawner->HasTarget() ||
                      bt->parentSpawner->IsHiding();
    if (gone || !game.CanShoot() || !launcher->CurrentBall()) {
        Release(true);
        return;
    }
    wanted = Solve(*bt, true);
    const Vec2 now = launcher->CurrentAim();
    // Clamped because the launcher cannot turn past its limits: a wanted yaw of 29 plus an error
    // of 3 becomes 30 when yawMax is 30.
    const Vec2 goal{std::clamp(wanted.YawPitch.x + error.x, launcher->yawMin, launcher->yawMax),
                    std::clamp(wanted.YawPitch.y + error.y, launcher->pitchMin, launcher->pitchMax)};
    const Vec2 remaining = goal - now;
    if ((std::abs(remaining.x) <= AimTolerance && std::abs(remaining.y) <= AimTolerance) ||
        aimSeconds > MaxAimSeconds) {
        // Running out of time still kicks if the solution is good. Miss is judged without the
        // random error, so a deliberately inaccurate shot is not cancelled.
        Release(wanted.Miss > HitRadius);
        return;
    }
    // Invert the panel's formula: degrees = pixels / screen height * sensitivity (sign flipped when
    // inverted), then the launcher's soft band near a limit.
    const float h = static_cast<float>(std::max(1, engine.GetInput().ScreenHeight()));
    const float sx = SettingsManager::Get(Pref::SensitivityX).FloatValue() *
                     (SettingsManager::Get(Pref::InvertX).BoolValue() ? -1.0f : 1.0f);
    const float sy = SettingsManager::Get(Pref::SensitivityY).FloatValue() *
                     (SettingsManager::Get(Pref::InvertY).BoolValue() ? -1.0f : 1.0f);
    // The floor of 0.05 avoids dividing by zero at a limit and caps the compensation at 20 times.
    const float fx = std::max(
        0.05f, SoftFactor(now.x, remaining.x, launcher->yawMin, launcher->yawMax, launcher->softClipYaw));
    const float fy = std::max(0.05f, SoftFactor(now.y, remaining.y, launcher->pitchMin, launcher->pitchMax,
                                                launcher->softClipPitch));
    // With 2 degrees left, height 1000 and sensitivity 100, this is 20 pixels at factor 1 and 80
    // at factor 0.25.
    Vec2 pixels{remaining.x / fx * h / sx, remaining.y / fy * h / sy};
    const float length = glm::length(pixels);
    // Shortens the step but keeps its direction; later ticks cover the rest.
    if (length > MaxDragStep) pixels *= MaxDragStep / length;
    MovePointer(pointer + pixels);
}

void AutoPlayer::MovePointer(Vec2 to) {
    // Keep the finger inside the panel, away from the edge bands and the cancel zone.
    const float w = static_cast<float>(engine.GetInput().ScreenWidth());
    const float h = static_cast<float>(engine.GetInput().ScreenHeight());
    to.x = std::clamp(to.x, w * 0.22f, w * 0.78f);
    to.y = std::clamp(to.y, h * 0.12f, h * 0.95f);
    if (to == pointer) return;
    pointer = to;
    engine.GetInput().PointerMoved(PointerId, pointer);
}

void AutoPlayer::Release(bool cancel) {
    aiming = false;
    InputSystem& input = engine.GetInput();
    if (cancel) {
        // Into the cancel zone first, so the launcher keeps the ball.
        const float h = static_cast<float>(input.ScreenHeight());
        // Set directly, since MovePointer would clamp the finger out of the zone.
        pointer.y = BallLauncher::CancelZoneHeight * h * 0.5f;
        input.PointerMoved(PointerId, pointer);
        ++cancels;
        // The launcher reads the cancel zone after the frame that moved the finger.
        pendingCancelRelease = true;
        return;
    }
    input.PointerReleased(PointerId, pointer);
    ++kicks;
    // Holds the target back until the ball should have arrived, plus a margin: a kick delay of 0.2
    // and a flight of 0.9 give 1.5 seconds.
    if (GameObject* t = aimTarget.Get())
        pending.push_back({Handle<GameObject>(t), BallLauncher::KickDelay + wanted.FlightSeconds + 0.4f});
    aimTarget.Reset();
}
