/*
 * Takes a ball from waiting on its spot to its end, either by running out of time or by exploding.
 * Launch only stores the impulse; the next FixedUpdate hands it to the rigid body and sets flying,
 * which the path test, the lifetime countdown and the bomb's reaction all depend on. Targets are
 * reached in two ways: by PathTest along the ball's path and by Explode in a sphere around it. A
 * non-null GMgr doubles as the mark of a launched ball.
 */
#include "Shooting/BallProjectile.h"

#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Random.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "Scoring/ScoringSystem.h"
#include "Targets/BallTarget.h"

KR_COMPONENT(BallProjectile);

void BallProjectile::Fields(FieldList<BallProjectile>& f) {
    f.Add("rigidBody", &BallProjectile::rigidBody)
        .Add("flash", &BallProjectile::flash)
        .Add("models", &BallProjectile::models)
        .Add("trailRenderer", &BallProjectile::trailRenderer)
        .Add("kicks", &BallProjectile::kicks)
        .Add("wallHit", &BallProjectile::wallHit)
        .Add("explosions", &BallProjectile::explosions)
        .Add("explosion", &BallProjectile::explosion)
        .Add("explosionRadius", &BallProjectile::explosionRadius)
        .Add("defaultFlashScale", &BallProjectile::defaultFlashScale);
}

void BallProjectile::Awake() {
    if (!rigidBody) rigidBody = GetComponent<Rigidbody>();
    audioSource = GetComponent<AudioSource>();
    lastPosition = transform()->Position();
    // The trail's tint changes per ball.
    if (TrailRenderer* trail = trailRenderer.Get()) {
        trail->GetMaterial();
        trail->Emitting = false;
    }
}

// A ball handed out again is a held ball that was never launched.
void BallProjectile::OnReuse() {
    hits = 0;
    GMgr = nullptr;
    // Only Awake fills this again, so it has to run before the ball's next Launch, or the kick is
    // silent.
    audioSource = nullptr;
    definition = nullptr;
    typeID = 0;
    launchImpulse = {0, 0, 0};
    flying = false;
    ttl = 3;
    reactionCooldown = 0;
    lastPosition = {0, 0, 0};
    trailColor = {1, 1, 1, 1};
    alphaFade = 1;
    trailOn = false;
    destroyReported = false;
    started = false;
    modelsDirty = false;
    trailResults = {};
    blastResults = {};
}

// An id with no entry in models hides every model. Before Start the switch is only noted in
// modelsDirty, and a later Update carries it out.
void BallProjectile::SetType(const BallDefinition* def, int id) {
    definition = def;
    typeID = id;
    modelsDirty = true;
    if (started) ShowModel();
}

// Models are switched only once the ball's components have all had their first frame: the scene
// keeps a component that was switched off before its first frame in its start list, and would
// trip over it if the ball went away before the model was shown again.
void BallProjectile::ShowModel() {
    modelsDirty = false;
    for (size_t i = 0; i < models.size(); ++i)
        if (GameObject* m = models[i].Get()) m->SetActive(static_cast<int>(i) == typeID);
}

void BallProjectile::Start() {
    started = true;
}

void BallProjectile::Flash(float scale) {
    if (GameObject* f = flash.Get()) f->transform().SetLocalScale({scale, scale, scale});
}

// The body is not touched here. A zero impulse means that nothing is pending, so a launch with one
// never sets the ball flying. With a null gmgr the ball still flies, but it keeps the ttl it had
// and OnDestroy reports nothing.
void BallProjectile::Launch(Vec3 impulse, GameManager* gmgr) {
    launchImpulse = impulse;
    Flash();
    GMgr = gmgr;
    if (GMgr) {
        if (ScoringSystem* s = GMgr->Scoring()) s->NotifyBallLaunch();
        GMgr->NotifyBallShot(typeID);
        ttl = GMgr->BallTTL;
    }
    if (audioSource && !kicks.empty()) audioSource->PlayOneShot(Util::PickClip(kicks));
}

void BallProjectile::FixedUpdate() {
    if (reactionCooldown > 0) --reactionCooldown;
    Rigidbody* body = rigidBody.Get();
    if (!body) return;
    if (launchImpulse != Vec3{0, 0, 0}) {
        flying = true;
        // A kinematic body ignores forces, so it is released before the kick.
        body->SetKinematic(false);
        body->SetDetection(CollisionDetection::Continuous);
        body->SetDetectCollisions(true);
        body->AddForce(launchImpulse, ForceMode::VelocityChange);
        launchImpulse = {0, 0, 0};
        body->AddTorque({Random::Range(-10.0f, 10.0f), Random::Range(-10.0f, 10.0f), 0}, ForceMode::Impulse);
        // Keeps a bomb from going off on a contact in the step of its own launch: the next
        // FixedUpdate counts this down to 0 and arms it.
        reactionCooldown = 1;
        if (TrailRenderer* trail = trailRenderer.Get()) {
            trail->Emitting = true;
            trailOn = true;
            trailColor = definition ? definition->TrailColor : Color{1, 1, 1, 1};
            // Seconds left, with the alpha clamped to 1: at 1.5 the trail is still opaque, at 0.5
            // it is half faded, at 0 it stops emitting.
            alphaFade = 2;
            trailColor.a = 1;
            trail->GetMaterial().SetColor("_TintColor", trailColor);
        }
    }
    if (flying) {
        // PathTest divides by this distance, so a ball that has not moved stops here. lastPosition
        // stays as it was, which lets tiny movements add up until they pass the threshold.
        if (glm::length(transform()->Position() - lastPosition) <= 1e-5f) return;
        PathTest();
    }
    lastPosition = transform()->Position();
}

// Looks ahead by as much as the ball has moved since lastPosition: after a step from z = 2 to z =
// 2.4 the ray runs from 2.4 to 2.8, so a target there hears of the ball before it arrives. At most
// one camera spin is asked for per call.
void BallProjectile::PathTest() {
    const Vec3 position = transform()->Position();
    const Vec3 d = position - lastPosition;
    const float length = glm::length(d);
    const int n = Physics::RaycastNonAlloc(position, d / length, trailResults, length,
                                           BallTarget::TargetLayerMask, true);
    bool spun = false;
    for (int i = 0; i < n; ++i) {
        GameObject* hitObject = trailResults[static_cast<size_t>(i)].HitObject();
        // A target hit in an earlier step of this frame reads as gone until the frame ends.
        BallTarget* target = hitObject ? hitObject->GetComponentInParent<BallTarget>() : nullptr;
        if (!target) continue;
        target->CollideWithBall(*this);
        if (!spun && target->showOff && GMgr) {
            spun = true;
            GMgr->SpinCameraAround(position + Vec3{0, 0.25f, 0});
        }
    }
}

void BallProjectile::Update() {
    if (modelsDirty) ShowModel();
    const float dt = Time::DeltaTime();
    if (flying || Launched()) {
        if (trailOn) {
            alphaFade -= dt;
            trailColor.a = Mathf::Clamp01(alphaFade);
            if (TrailRenderer* trail = trailRenderer.Get()) {
                trail->GetMaterial().SetColor("_TintColor", trailColor);
                if (alphaFade <= 0) trail->Emitting = false;
            }
            if (alphaFade <= 0) trailOn = false;
        }
    }
    if (flying) {
        ttl -= dt;
        if (ttl <= 0) {
            flying = false;
            GetScene()->Destroy(gameObject());
        }
    }
    // The flash shrinks away, and once too small to see it is gone: a ball waiting on its spot
    // leaves the room still (a still room is not drawn again).
    if (GameObject* f = flash.Get()) {
        // Shrinks per frame, not per second: from 0.25 it takes 75 frames to fall below 1e-4.
        const Vec3 s = f->transform().LocalScale() * 0.9f;
        f->transform().SetLocalScale(s.x < 1e-4f ? Vec3(0) : s);
    }
}

void BallProjectile::OnCollisionEnter(const Collision& collision) {
    Rigidbody* body = rigidBody.Get();
    if (!body) return;
    const float v = glm::length(body->Velocity());
    if (v > 10 && audioSource && !wallHit.empty()) {
        for (size_t i = 0; i < collision.Contacts.size(); ++i) {
            // Louder with speed: 10.5 gives 0.7 + 0.2 = 0.9, and from 12 upwards the volume is
            // full.
            audioSource->Volume = Mathf::Clamp01(v / 15 + 0.2f);
            if (audioSource->IsActiveAndEnabled()) audioSource->PlayOneShot(Util::PickClip(wallHit));
        }
    }
    if (v > 1 && reactionCooldown <= 0 && flying && definition && definition->Effect == BallEffect::Exploding)
        Explode();
}

void BallProjectile::Explode() {
    // Cleared first: a further contact in the same step then fails the flying test in
    // OnCollisionEnter, so a bomb blows up once.
    flying = false;
    Scene* scene = GetScene();
    const Vec3 at = transform()->Position();
    if (GameObject* e = explosion.Get()) {
        Camera* cam = GMgr && GMgr->MainCamera ? GMgr->MainCamera.Get() : Camera::Main();
        const Vec3 towardsViewer = cam ? cam->transform()->Forward() * -1.5f : Vec3{0, 0, 0};
        GameObject* copy = scene->Spawn(*e, at + towardsViewer, Rotations::Identity());
        if (auto* source = copy->GetComponent<AudioSource>(); source && !explosions.empty())
            source->PlayOneShot(Util::PickClip(explosions));
    }
    const int n =
        Physics::OverlapSphereNonAlloc(at, explosionRadius, blastResults, BallTarget::TargetLayerMask);
    if (n == BlastHits)
        Log::Warning("Bomb blast found {} colliders or more; the rest are not wrecked", BlastHits);
    for (int i = 0; i < n; ++i) {
        Collider* c = blastResults[static_cast<size_t>(i)];
        BallTarget* target = c ? c->gameObject()->GetComponentInParent<BallTarget>() : nullptr;
        if (!target) continue;
        GameObject* part = nullptr;
        target->WreckFrom(*this, WreckPower, explosionRadius, part);
    }
    Haptics::HeavyImpact();
    scene->Destroy(gameObject());
}

// Reports once, and only for launched balls. The manager is looked up afresh instead of following
// GMgr, which may point to one already destroyed when a scene is torn down.
void BallProjectile::OnDestroy() {
    if (destroyReported || !GMgr) return;
    destroyReported = true;
    if (GameManager* gm = GameManager::Existing())
        if (ScoringSystem* s = gm->Scoring()) s->NotifyBallDestroy();
}
