/*
 * Turns a hit on a target into score, bonus payouts and flying debris. The setters store a bonus
 * and show its icon; a ball's contact or a blast from a distance then marks the target dead, takes
 * a fractured set from the FracturePool, places it where the target stood, throws its pieces and
 * releases the set. Both ways call the scoring system before CheckDukats, because that method
 * zeroes the Dukat bonus the score still needs. The GameManager comes from the spawner's room if
 * possible, and scoring and payouts are skipped when there is none.
 */
#include "Targets/BallTarget.h"

#include "Analytics/Reports/DukatTargetHit.h"
#include "Analytics/Vornlytics.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Cosmetics.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/Time.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/BallProjectile.h"
#include "Storage/AccountManager.h"
#include "Storage/SettingsManager.h"
#include "Targets/AutoDespawner.h"
#include "Targets/FracturePool.h"
#include "Targets/SpawnerRoom.h"
#include "Targets/TargetSpawner.h"

#include <cmath>

KR_COMPONENT(BallTarget);

void BallTarget::BonusIcon::Fields(FieldList<BonusIcon>& f) {
    f.Add("Icon", &BonusIcon::Icon).Add("Color", &BonusIcon::Color);
    // "Model": a file under data/models by name, read with the scene so a missing one is reported
    // there (file and field) and not in the middle of play.
    FieldInfo model;
    model.Name = "Model";
    // A JSON null clears the model. When the load throws, the assignment never happens, so the
    // icon keeps the model it had and the error goes to the load context.
    model.Read = [](void* o, const Json& j, LoadContext& c) {
        auto* icon = static_cast<BonusIcon*>(o);
        if (j.is_null()) {
            icon->Model.reset();
            return;
        }
        const std::string name = FieldCodecs::Text(j, c);
        try {
            icon->Model = Model::Load(name);
        } catch (const SceneError& e) {
            c.Fail(e.what());
        }
    };
    model.Write = [](const void* o, SaveContext&) -> Json {
        auto* icon = static_cast<const BonusIcon*>(o);
        return icon->Model ? Json(icon->Model->Name) : Json(nullptr);
    };
    // Copies the shared pointer, so both icons refer to one read-only model.
    model.Copy = [](void* d, const void* s, CopyContext&) {
        static_cast<BonusIcon*>(d)->Model = static_cast<const BonusIcon*>(s)->Model;
    };
    f.Infos().push_back(std::move(model));
}

// The bonus amounts, the effect and the dead flag are left out: they are play state, set by the
// spawner's side or by a hit, not scene configuration.
void BallTarget::Fields(FieldList<BallTarget>& f) {
    f.Add("parentSpawner", &BallTarget::parentSpawner)
        .Add("scoreValue", &BallTarget::scoreValue)
        .Add("effectTemplates", &BallTarget::effectTemplates)
        .Add("fireTrailTemplate", &BallTarget::fireTrailTemplate)
        .Add("dukatEffectTemplates", &BallTarget::dukatEffectTemplates)
        .Add("bonusAttachmentPoint", &BallTarget::bonusAttachmentPoint)
        .Add("targetSpinner", &BallTarget::targetSpinner)
        .Add("bonusIconRenderer", &BallTarget::bonusIconRenderer)
        .Add("bonusTargetRenderer", &BallTarget::bonusTargetRenderer)
        .Add("bonusIcons", &BallTarget::bonusIcons)
        .Add("shatterClips", &BallTarget::shatterClips)
        .Add("spinnerScale", &BallTarget::spinnerScale)
        .Add("despawner", &BallTarget::despawner);
}

// A target handed out again carries no bonus and has not been hit.
void BallTarget::OnReuse() {
    effect.reset();
    dead = false;
    showOff = false;
    bonus = false;
    timeBonus = 0;
    dukatBonus = 0;
    audioSource = nullptr;
}

// References set in the scene win; the lookups only fill empty ones. The search for a spawner
// begins at the parent object, not at the target itself.
void BallTarget::Awake() {
    audioSource = GetComponent<AudioSource>();
    if (!despawner) despawner = GetComponent<AutoDespawner>();
    if (AutoDespawner* d = despawner.Get()) d->WaitForOwner(); // counts only once the target is dead
    if (!parentSpawner)
        if (Transform* up = transform()->Parent())
            parentSpawner = up->Owner()->GetComponentInParent<TargetSpawner>();
}

// A score set in the scene is kept. Otherwise it grows by 100 for every full 3 units of distance:
// at distance 10, 10 / 3 truncates to 3 and gives 300, while distance 5 gives 100. Without a room
// or shooting spot the distance counts as 0 and the minimum of 100 applies.
void BallTarget::Start() {
    if (scoreValue != 0) return;
    const SpawnerRoom* room = parentSpawner ? parentSpawner->ParentRoom : nullptr;
    const GameObject* spot = room ? room->ShootingSpot.Get() : nullptr;
    const float d = spot ? glm::length(transform()->Position() - spot->transform().Position()) : 0.0f;
    scoreValue = std::max(100, static_cast<int>(d / 3) * 100);
}

void BallTarget::Update() {
    if (dukatBonus <= 0 || !targetSpinner) return;
    Transform& t = targetSpinner->transform();
    // Multiplying from the left turns the spinner about the fixed up axis, however it is tilted
    // itself.
    t.SetRotation(Rotations::AngleAxis(45 * Time::DeltaTime(), Vectors::Up) * t.Rotation());
    // The sine swings the factor between 1 and 1.5, so the default spinnerScale of 0.01 pulses
    // between 0.01 and 0.015, about once every 1.26 seconds.
    const float s = spinnerScale * (1.25f + 0.25f * std::sin(5 * static_cast<float>(Time::Now())));
    t.SetLocalScale({s, s, s});
}

// The attachment point is shown even when no icon is configured for the id; only the icon and tint
// are skipped then. With several bonuses on one target, the last one marked decides the tint.
void BallTarget::MarkBonus(uint8_t id) {
    if (bonusAttachmentPoint) bonusAttachmentPoint->SetActive(true);
    if (id >= bonusIcons.size()) return;
    const BonusIcon& icon = bonusIcons[id];
    // The model is used only if the renderer is a MeshRenderer and the icon has a model; any other
    // renderer gets the texture.
    if (auto* mesh = dynamic_cast<MeshRenderer*>(bonusIconRenderer.Get()); mesh && icon.Model)
        mesh->SetModel(icon.Model);
    else if (bonusIconRenderer)
        bonusIconRenderer->GetMaterial().SetMainTexture(icon.Icon);
    if (bonusTargetRenderer) bonusTargetRenderer->GetMaterial().SetColor("_TintColor", bonusIcons[id].Color);
}

// An amount of 0 is stored but does not hide an icon that is already showing.
void BallTarget::SetDukatBonus(int amount) {
    dukatBonus = amount;
    if (amount > 0) MarkBonus(DukatBonusID);
}

void BallTarget::SetTimeBonus(float seconds) {
    timeBonus = seconds;
    if (seconds > 0) MarkBonus(TimeBonusID);
}

// An empty value leaves an earlier effect in place, unlike the other two setters, which overwrite
// theirs.
void BallTarget::SetEffect(std::optional<EffectId> e) {
    if (!e) return;
    effect = e;
    MarkBonus(MysteryBonusID);
}

// May return null, so callers check the result.
GameManager* BallTarget::Manager() const {
    if (parentSpawner && parentSpawner->ParentRoom && parentSpawner->ParentRoom->GMgr)
        return parentSpawner->ParentRoom->GMgr;
    return GameManager::Existing();
}

// One ball is given back only when the manager has HitBallReward on and the ball's type is 0.
int BallTarget::BallsReturned(const BallProjectile& ball) const {
    const GameManager* gm = Manager();
    return gm && gm->HitBallReward && ball.TypeID() == 0 ? 1 : 0;
}

void BallTarget::Vibrate() const {
    if (SettingsManager::Get(Pref::VibrationEffects).BoolValue()) Haptics::LightImpact();
}

// The sound plays on a piece because the target itself is destroyed in the same break. The index
// must stay below the clip count, which relies on the integer Range leaving out its upper end. The
// mixer group is taken over from the target's own source, if it has one.
void BallTarget::PlayShatter(GameObject& lastPiece) {
    if (shatterClips.empty()) return;
    // A pooled piece keeps the source it was given at an earlier break.
    auto* source = lastPiece.GetComponent<AudioSource>();
    if (!source) source = lastPiece.AddComponent<AudioSource>();
    source->PlayOnAwake = false;
    source->SpatialBlend = 1;
    if (audioSource) source->MixerGroup = audioSource->MixerGroup;
    source->PlayOneShot(
        shatterClips[static_cast<size_t>(Cosmetics::Range(0, static_cast<int>(shatterClips.size())))]);
}

// Breaks the target only if the ball is moving. With no speed, or no body to read it from, the
// target still scores and pays out but stays standing until its despawner removes it.
void BallTarget::CollideWithBall(BallProjectile& ball) {
    // Counted first, so the hit count passed to AddScore includes this target.
    ++ball.hits;
    Rigidbody* ballBody = ball.rigidBody.Get();
    const Vec3 v = ballBody ? ballBody->Velocity() : Vec3{0, 0, 0};
    const float s = glm::length(v);
    ball.Flash();
    dead = true;

    Scene* scene = GetScene();
    // A speed above 0 also proves that ballBody is set, which the reading of its position below
    // relies on.
    if (s > 0) {
        FracturePool* pool = FracturePool::Instance();
        RBIndex* set = pool ? pool->Get(s >= StrongBreakForce ? 0 : Cosmetics::Range(1, 5)) : nullptr;
        if (set) {
            // The set is placed while its pieces still hang on it, so they move along; only then
            // is each piece detached in the loop.
            set->transform()->SetParent(nullptr);
            set->transform()->SetPosition(transform()->Position());
            set->transform()->SetRotation(transform()->Rotation());
            const Vec3 ballPos = ballBody->transform()->Position();
            GameObject* last = nullptr;
            for (size_t i = 0; i < set->bodies.size(); ++i) {
                Rigidbody* body = set->bodies[i].Get();
                if (!body) continue;
                GameObject* piece = body->gameObject();
                piece->transform().SetParent(nullptr, true);
                piece->SetActive(true);
                body->SetKinematic(false);
                const Vec3 o = piece->transform().Position() - ballPos;
                // The push fades with distance from the ball. At 0.4 units f is 0.7 and the piece
                // gets 0.49 of the ball's velocity; from about 1.33 units on f is 0 and it merely
                // drops.
                const float f = Mathf::Clamp01(1 - 0.75f * glm::length(o));
                body->AddForce(v * (f * f), ForceMode::VelocityChange);
                // The spin axis is perpendicular to both the piece's offset and the ball's path,
                // and the rate is 10 * f, so 7 in the example above.
                body->SetAngularVelocity(Vectors::Normalized(glm::cross(o, v)) * f * -10.0f);
                // Pairs by index: despawners[i] must belong to bodies[i]. Arming has to precede
                // set->Release(), which counts the enabled despawners to know how many pieces to
                // wait for.
                if (i < set->despawners.size())
                    if (AutoDespawner* d = set->despawners[i].Get()) d->Arm();
                last = piece;
            }
            // The last piece is the one RBIndex::OnPooled already gave an audio source, so
            // normally none is added during play.
            if (last) PlayShatter(*last);
            set->Release(); // the emptied set's index waits for its pieces
        }
    }

    if (TargetSpawner* spawner = parentSpawner.Get()) spawner->DetachNotify();
    if (AutoDespawner* d = despawner.Get()) {
        d->ResetTo(5, 1);
        d->Arm();
    }
    GameManager* gm = Manager();
    ScoringSystem* scoring = gm ? gm->Scoring() : nullptr;
    if (scoring)
        scoring->AddScore(scoreValue, BallsReturned(ball), ball.hits, ball.transform()->Position(),
                          dukatBonus, timeBonus);
    if (gm) gm->NotifyTargetHitWithBall(ball.TypeID());
    CheckDukats();
    if (s > 0)
        for (auto& t : effectTemplates)
            if (GameObject* e = t.Get())
                scene->Spawn(*e, ball.transform()->Position(), Rotations::Identity());
    Vibrate();
    // The bonus is hidden only after CheckDukats has paid it.
    if (s > 0)
        scene->Destroy(gameObject());
    else if (bonusAttachmentPoint)
        bonusAttachmentPoint->SetActive(false);
}

// Works like CollideWithBall, but the break strength comes from `power` instead of the ball's
// speed, the target is destroyed in every case, and a target that is already dead is refused.
bool BallTarget::WreckFrom(BallProjectile& ball, float power, float radius, GameObject*& part) {
    // Cleared before the dead check, so a refused call does not leave the caller with an old
    // pointer.
    part = nullptr;
    if (dead) return false;
    if (bonusAttachmentPoint) bonusAttachmentPoint->SetActive(false);
    ++ball.hits;
    GameManager* gm = Manager();
    if (ScoringSystem* scoring = gm ? gm->Scoring() : nullptr)
        scoring->AddScore(scoreValue, BallsReturned(ball), ball.hits, transform()->Position() + Vec3{0, 1, 0},
                          dukatBonus, timeBonus);
    if (gm) gm->NotifyTargetHitWithBall(ball.TypeID());
    CheckDukats();
    const Vec3 b = ball.transform()->Position();
    dead = true;

    Scene* scene = GetScene();
    FracturePool* pool = FracturePool::Instance();
    RBIndex* set = pool ? pool->Get(power >= StrongBreakForce ? 0 : Cosmetics::Range(1, 5)) : nullptr;
    if (set && !set->bodies.empty()) {
        set->transform()->SetParent(nullptr);
        set->transform()->SetPosition(transform()->Position());
        set->transform()->SetRotation(transform()->Rotation());
        // Picked at random from the whole set; `part` stays null if the drawn handle is empty,
        // even though other pieces fly.
        if (Rigidbody* chosen =
                set->bodies[static_cast<size_t>(Cosmetics::Range(0, static_cast<int>(set->bodies.size())))]
                    .Get())
            part = chosen->gameObject();
        int fireTrails = 3;
        GameObject* last = nullptr;
        for (auto& handle : set->bodies) {
            Rigidbody* body = handle.Get();
            if (!body) continue;
            GameObject* piece = body->gameObject();
            piece->transform().SetParent(nullptr, true);
            piece->SetActive(true);
            body->SetKinematic(false);
            body->WakeUp();
            const Vec3 o = piece->transform().Position() - b;
            const float len = glm::length(o);
            // 0 at the blast's centre, 1 at its radius or beyond. A radius of 0 or less counts as
            // the edge, which also avoids dividing by it.
            const float t = Mathf::Clamp01(radius > 0 ? len / radius : 1);
            const float r = Cosmetics::Range(0.5f, 1.0f);
            // The 0.2 floor keeps pieces at the edge moving. With r = 1 this gives 1 at the
            // centre, about 0.46 halfway out and about 0.09 at the edge.
            const float c = std::pow(r * ((1 - t) * 0.8f + 0.2f), 1.5f);
            // A piece exactly at the blast's centre has no direction of its own and goes straight
            // up, which avoids a division by zero.
            const Vec3 dir = len > 0 ? o / len : Vec3{0, 1, 0};
            body->AddForce(dir * c * power + Cosmetics::InsideUnitSphere() * c * power * 0.2f,
                           ForceMode::VelocityChange);
            body->AddTorque(Cosmetics::InsideUnitSphere() * c * power * 0.25f);
            // Only pieces within 30% of the radius may burn, each with a 0.3 chance and at most
            // three per target. The trail becomes a child of the piece, and RBIndex::ComeBack
            // removes it again.
            if (len < 0.3f * radius && Cosmetics::Value() < 0.3f && fireTrails > 0 && fireTrailTemplate) {
                scene->Spawn(*fireTrailTemplate, &piece->transform());
                --fireTrails;
            }
            if (AutoDespawner* d = piece->GetComponent<AutoDespawner>()) d->Arm();
            last = piece;
        }
        if (last) PlayShatter(*last);
        set->Release();
    }

    if (TargetSpawner* spawner = parentSpawner.Get()) spawner->DetachNotify();
    if (AutoDespawner* d = despawner.Get()) {
        d->ResetTo(5, 1);
        d->Arm();
    }
    scene->Destroy(gameObject());
    Vibrate();
    return true;
}

// Dukats and the effect wait for a running stage, whereas the time bonus needs only a manager.
void BallTarget::CheckDukats() {
    GameManager* gm = Manager();
    if (dukatBonus > 0 && gm && gm->StageActive()) {
        const Vec3 at =
            bonusAttachmentPoint ? bonusAttachmentPoint->transform().Position() : transform()->Position();
        for (auto& t : dukatEffectTemplates)
            if (GameObject* e = t.Get()) GetScene()->Spawn(*e, at, Rotations::Identity());
        AccountManager::SetDukats(Util::SaturatingAdd(AccountManager::Dukats(), dukatBonus));
        Vornlytics::Log(DukatTargetHit(*gm, dukatBonus));
        // Cleared after the report, which still needs the amount. At 0 a second call pays nothing
        // and Update stops turning the spinner.
        dukatBonus = 0;
    }
    if (timeBonus != 0 && gm) gm->ApplyTimeBonus(timeBonus);
    // Like its Dukats, a target's effect pays once, and only into a running stage.
    if (effect && gm && gm->StageActive()) {
        gm->PrimeEffect(GameEffectFactory::Instance(*effect));
        effect.reset();
    }
}
