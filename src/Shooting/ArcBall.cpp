/*
 * Draws an electric ball's arcs and lets the large one wreck targets. Awake collects the line
 * renderers and sizes two arrays to match, so one index stands for a spark's line, its frames left
 * and its end point. Update counts lit arcs down and redraws them, tries one ray for a new spark,
 * and calls Strike when the ball flies and no large arc is lit or cooling down. Arc lifetimes
 * count frames, while cooldowns count seconds. OnReuse must be followed by Awake, since it empties
 * the arrays.
 */
#include "Shooting/ArcBall.h"

#include "Core/Util.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Time.h"
#include "Shooting/BallProjectile.h"
#include "Targets/BallTarget.h"
#include "Targets/RBIndex.h"

KR_COMPONENT(ArcBall);

// Clearing a vector keeps its capacity, so what OnPrewarm reserved is still there for the next
// Awake.
void ArcBall::OnReuse() {
    minorArcs.clear(); // Awake finds them again
    minorArcAttachment.clear();
    minorTime.clear();
    majorAttachment.Reset();
    majorEnd = {0, 0, 0};
    majorTime = 0;
    majorArcCooldown = minorArcCooldown = 0;
    strikes = 0;
    strikeResults = {};
}

namespace {
constexpr int MinorArcPoints = 6, MajorArcPoints = 10; // for arcs the scene gives fewer than two
} // namespace

void ArcBall::OnPrewarm() {
    // What Awake finds and fills, sized ahead; Awake finds the arcs again.
    if (GameObject* c = minorArcContainer.Get()) c->GetComponentsInChildren<LineRenderer>(minorArcs, true);
    for (LineRenderer* l : minorArcs)
        l->Positions.reserve(MinorArcPoints);
    minorTime.reserve(minorArcs.size());
    minorArcAttachment.reserve(minorArcs.size());
    minorArcs.clear();
    if (LineRenderer* m = majorArc.Get()) m->Positions.reserve(MajorArcPoints);
}

void ArcBall::Awake() {
    if (GameObject* c = minorArcContainer.Get()) c->GetComponentsInChildren<LineRenderer>(minorArcs, true);
    for (LineRenderer* l : minorArcs) {
        l->StartWidth = l->EndWidth = 0.05f;
        l->SetEnabled(false);
        // UpdateArc draws nothing with fewer than two points, so such a line gets a default count.
        if (l->PositionCount() < 2) l->SetPositionCount(MinorArcPoints);
    }
    minorTime.assign(minorArcs.size(), 0);
    minorArcAttachment.assign(minorArcs.size(), Vec3{0, 0, 0});
    if (LineRenderer* m = majorArc.Get()) {
        m->StartWidth = 3;
        m->EndWidth = 5;
        m->SetEnabled(false);
        if (m->PositionCount() < 2) m->SetPositionCount(MajorArcPoints);
    }
}

// Both ends stay exact and x and z run straight; only the inner heights bend and jitter. From
// (0,0,0) to (3,4,0) with five points, the middle one has f = 0.5, so x is 1.5 and y is 4 * 0.25 =
// 1 plus up to 0.2 * 5 = 1.
void ArcBall::UpdateArc(const Vec3& start, const Vec3& end, LineRenderer& renderer) {
    const int n = renderer.PositionCount();
    if (n < 2) return;
    const float dist = glm::length(end - start);
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n - 1);
        Vec3 p = start + (end - start) * f;
        if (i > 0 && i < n - 1)
            p.y = Mathf::LerpUnclamped(start.y, end.y, f * f) + Random::Range(0.0f, 0.2f * dist);
        renderer.SetPosition(i, p);
    }
}

void ArcBall::Update() {
    LineRenderer* major = majorArc.Get();
    // The end follows the struck target's piece while it exists, then falls back to the point
    // stored at the strike.
    auto majorEndPoint = [this] {
        GameObject* a = majorAttachment.Get();
        return a ? a->transform().Position() : majorEnd;
    };
    // 1. large-arc upkeep
    if (majorTime > 0) {
        // Step 5 counts the same timer down again, so the 20 set by Strike reaches zero in the
        // tenth frame after it.
        --majorTime;
        if (major) {
            if (majorTime > 0)
                UpdateArc(major->transform()->Position(), majorEndPoint(), *major);
            else
                major->SetEnabled(false);
        }
    }
    // 2. sparks
    int freeSpark = -1;
    // The last idle index wins. A spark that runs out in this pass is not free until the next
    // frame.
    for (size_t i = 0; i < minorArcs.size(); ++i) {
        if (minorTime[i] <= 0) {
            freeSpark = static_cast<int>(i);
            continue;
        }
        --minorTime[i];
        if (minorTime[i] < 1)
            minorArcs[i]->SetEnabled(false);
        else
            UpdateArc(minorArcs[i]->transform()->Position(), minorArcAttachment[i], *minorArcs[i]);
    }
    // 3. cooldowns
    const float dt = Time::DeltaTime();
    if (minorArcCooldown > 0) minorArcCooldown -= dt;
    if (majorArcCooldown > 0) majorArcCooldown -= dt;
    // 4. a new spark
    if (freeSpark >= 0 && minorArcCooldown <= 0) {
        LineRenderer* spark = minorArcs[static_cast<size_t>(freeSpark)];
        // A miss leaves the cooldown spent, so another random ray goes out next frame.
        const Vec3 from = spark->transform()->Position() + Vec3{0, Random::Range(0.1f, 0.5f), 0};
        RaycastHit hit;
        // Debris is left out: whether pieces lie around must not change the game's random draws.
        if (Physics::Raycast(from, Random::OnUnitSphere(), hit, 5, ~RBIndex::DebrisLayerMask)) {
            minorTime[static_cast<size_t>(freeSpark)] = Random::Range(15, 30);
            minorArcAttachment[static_cast<size_t>(freeSpark)] = hit.Point;
            spark->SetEnabled(true);
            UpdateArc(spark->transform()->Position(), hit.Point, *spark);
            minorArcCooldown = Random::Range(0.15f, 0.25f);
            if (BallProjectile* ball = parentBall.Get()) ball->Flash(Random::Range(0.05f, 0.075f));
        }
    }
    // 5. the large arc: at most one strike per frame
    if (majorTime > 0) {
        --majorTime;
        if (majorTime <= 0 && major) major->SetEnabled(false);
        return;
    }
    BallProjectile* ball = parentBall.Get();
    if (ball && ball->IsFlying() && majorArcCooldown <= 0) Strike();
}

// Takes the first usable target in the order the physics query returns, not the nearest, and looks
// at no more than StrikeHits colliders. Update has checked that the ball exists before calling.
void ArcBall::Strike() {
    BallProjectile* ball = parentBall.Get();
    // Without debris, pieces never crowd a target out of the buffer.
    const int n = Physics::OverlapSphereNonAlloc(transform()->Position(), majorArcRadius, strikeResults,
                                                 ~RBIndex::DebrisLayerMask);
    for (int i = 0; i < n; ++i) {
        Collider* c = strikeResults[static_cast<size_t>(i)];
        if (!c || !c->gameObject()->CompareTag("Target")) continue;
        // A target wrecked earlier in this frame reads as gone until the frame ends.
        BallTarget* target = c->gameObject()->GetComponentInParent<BallTarget>();
        if (!target) continue;
        // Stored before the target is wrecked, as the arc needs this point when no piece comes
        // back.
        majorEnd = target->transform()->Position();
        GameObject* part = nullptr;
        target->WreckFrom(*ball, BallProjectile::WreckPower, majorArcRadius, part);
        ++strikes;
        majorArcCooldown = 0.25f;
        majorTime = 20;
        majorAttachment = part;
        if (LineRenderer* major = majorArc.Get()) {
            major->SetEnabled(true);
            UpdateArc(major->transform()->Position(), part ? part->transform().Position() : majorEnd, *major);
        }
        ball->Flash(Random::Range(0.15f, 0.25f));
        minorArcCooldown += 0.25f;
        if (!arcSounds.empty())
            if (auto* source = ball->GetComponent<AudioSource>())
                source->PlayOneShot(Util::PickClip(arcSounds));
        return;
    }
}
