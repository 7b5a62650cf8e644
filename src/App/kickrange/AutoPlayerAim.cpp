// The automatic player's aim search: where to aim so the launcher's own predicted path meets a
// target. A coarse grid over the launcher's range, then a pattern search down to a small fraction of
// a degree. Everything here reads the launcher without turning it, so a search leaves no trace in the
// game; what it costs is kept small by never tracing what cannot win.
#include "AutoPlayer.h"

#include "Platform/Physics.h"
#include "Platform/Time.h"
#include "Targets/BallTarget.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {
// Distances below are in metres a few tens from the origin; float rounding there stays far under this.
constexpr float Rounding = 1e-3f;
} // namespace

AutoPlayer::Aim AutoPlayer::Evaluate(Vec2 yawPitch, Vec3 launch, Vec3 point, float mustBeat) {
    const Vec3 spawn = launchFrame.Spawn;
    // The path stays in the plane of its launch velocity and gravity (drag acts along the velocity), so
    // its distance from that plane bounds how close it can come: an aim that cannot beat `mustBeat`
    // is not traced.
    const Vec3 g = searchGravity;
    if (mustBeat < 1e29f) {
        const Vec3 normal = glm::cross(launch, g);
        const float n = glm::length(normal);
        if (n > 1e-6f && std::abs(glm::dot(point - spawn, normal / n)) - Rounding >= mustBeat)
            return Aim{yawPitch};
    }
    // Drag only shortens the horizontal velocity, so the path runs ever further along its launch
    // direction: once a point lies further beyond `point` that way than the closest approach so far,
    // nothing after it comes closer, and the rest of the path is not traced.
    const float s = searchStep;
    const float drag = searchDrag;
    const bool onwards = s > 0 && 1 - s * drag > 0;
    const float gl = searchGravityLength;
    Vec3 ahead = gl > 0 ? launch - g * (glm::dot(launch, g) / (gl * gl)) : launch;
    const float aheadLength = glm::length(ahead);
    ahead = aheadLength > 1e-3f ? ahead / aheadLength : Vec3{0, 0, 0};
    const bool canStop = onwards && aheadLength > 1e-3f;

    // The launcher's own prediction, point by point, as long as the launcher's path.
    BallLauncher::PathWalk walk(spawn, launch, 1, drag);
    // Each path point is two physics steps after the one before it.
    const float stepSeconds = 2 * s;
    Aim a;
    a.YawPitch = yawPitch;
    float missSquared = 1e30f; // of a.Miss: a segment no closer needs no square root
    Vec3 from = spawn;
    for (size_t i = 1; i < pathPoints; ++i) {
        if (canStop && glm::dot(from - point, ahead) - Rounding >= a.Miss) break;
        const Vec3 to = walk.Next(), ab = to - from;
        const float len2 = glm::dot(ab, ab);
        const float along = len2 > 0 ? std::clamp(glm::dot(point - from, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec3 off = from + ab * along - point;
        const float dd = glm::dot(off, off);
        from = to;
        if (dd >= missSquared) continue;
        if (const float d = std::sqrt(dd); d < a.Miss) {
            a.Miss = d;
            missSquared = dd;
            a.FlightSeconds = (static_cast<float>(i - 1) + along) * stepSeconds;
        }
    }
    return a;
}

AutoPlayer::Aim AutoPlayer::Solve(BallTarget& target, bool refineOnly) {
    launchFrame = launcher->CurrentLaunchFrame();
    pathPoints = launcher->PreviewPoints().size();
    searchGravity = Physics::Gravity();
    searchGravityLength = glm::length(searchGravity);
    searchStep = Time::FixedDeltaTime();
    searchDrag = launcher->BallDragCoefficient();
    const Vec3 centre = target.transform()->Position();
    const Vec3 velocity = VelocityOf(target.gameObject());
    const Vec2 lo{launcher->yawMin, launcher->pitchMin}, hi{launcher->yawMax, launcher->pitchMax};

    // The search depends on nothing but these; a search over the same ones (a target standing still
    // while the finger drags) gives the answer it gave before, which is kept.
    SolveInputs inputs;
    size_t n = 0;
    auto put = [&](float v) { // the float's bits (std::bit_cast, which the web build's library lacks)
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        inputs[n++] = bits;
    };
    for (float v : {centre.x,
                    centre.y,
                    centre.z,
                    velocity.x,
                    velocity.y,
                    velocity.z,
                    launchFrame.Spawn.x,
                    launchFrame.Spawn.y,
                    launchFrame.Spawn.z,
                    launchFrame.Base.w,
                    launchFrame.Base.x,
                    launchFrame.Base.y,
                    launchFrame.Base.z,
                    launchFrame.Force,
                    searchDrag,
                    lo.x,
                    lo.y,
                    hi.x,
                    hi.y,
                    searchGravity.x,
                    searchGravity.y,
                    searchGravity.z,
                    searchStep,
                    static_cast<float>(pathPoints),
                    refineOnly ? 1.0f : 0.0f,
                    refineOnly ? wanted.YawPitch.x : 0.0f,
                    refineOnly ? wanted.YawPitch.y : 0.0f,
                    refineOnly ? wanted.FlightSeconds : 0.0f})
        put(v);
    if (lastSolve && std::memcmp(inputs.data(), lastSolve->data(), sizeof inputs) == 0) return lastSolved;

    Aim best = refineOnly ? wanted : Aim{};
    // The ball leaves after the kick delay; a moving target is met where it will be by then.
    auto pointFor = [&](float flight) { return centre + velocity * (BallLauncher::KickDelay + flight); };
    Vec3 point = pointFor(best.FlightSeconds);
    if (!refineOnly) {
        // Coarse grid over the launcher's whole range; the lower arc wins a tie (shorter flight). The
        // turns of each row and column are worked out once.
        gridYawed.clear();
        for (float yaw = lo.x; yaw <= hi.x + 1e-3f; yaw += 2)
            gridYawed.emplace_back(yaw, launchFrame.Yawed(yaw));
        for (float pitch = lo.y; pitch <= hi.y + 1e-3f; pitch += 2) {
            const Quat pitched = BallLauncher::LaunchFrame::Pitched(pitch);
            for (const auto& [yaw, yawed] : gridYawed) {
                Aim a = Evaluate({yaw, pitch}, launchFrame.Launch(yawed, pitched), point, best.Miss - 0.05f);
                if (a.Miss < best.Miss - 0.05f) best = a;
            }
        }
    }
    // Pattern search down to a small fraction of a degree, leading the target with each new flight time.
    // The search comes back to aims it has traced for the same point; those are looked up, not traced.
    auto trace = [&](Vec2 yawPitch, float mustBeat) {
        for (const Aim& t : traced)
            if (t.YawPitch == yawPitch) return t;
        Aim a = Evaluate(yawPitch, launchFrame.LaunchVector(yawPitch), point, mustBeat);
        if (a.Miss < 1e9f) traced.push_back(a); // a bounded-out aim is not its real miss
        return a;
    };
    for (int pass = 0; pass < 2; ++pass) {
        point = pointFor(best.FlightSeconds);
        traced.clear();
        best = trace(best.YawPitch, 1e30f);
        for (float step = refineOnly ? 0.5f : 1.0f; step >= 0.02f; step *= 0.5f) {
            bool moved = true;
            while (moved) {
                moved = false;
                const Vec2 dirs[4] = {{step, 0}, {-step, 0}, {0, step}, {0, -step}};
                for (Vec2 d : dirs) {
                    const Vec2 c = glm::clamp(best.YawPitch + d, lo, hi);
                    Aim a = trace(c, best.Miss - 1e-4f);
                    if (a.Miss < best.Miss - 1e-4f) {
                        best = a;
                        moved = true;
                    }
                }
            }
        }
    }
    lastSolve = inputs;
    lastSolved = best;
    return best;
}
