#pragma once
// One ball: held frozen at the spawn point showing its type's model, then launched, flying under
// physics with a look-ahead path test against the targets' layer every physics step, bouncing with
// sounds, and gone after its lifetime. A bomb explodes on its first solid contact and wrecks every
// target within its blast radius.
#include "Core/BallDefinition.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Physics.h"
#include "Platform/Render/TrailRenderer.h"

#include <array>
#include <vector>

class AudioSource;
class GameManager;
class TrailRenderer;

class BallProjectile : public Component {
public:
    static constexpr int PathHits = 8;
    static constexpr int BlastHits = 64;
    static constexpr float WreckPower = 20;

    // --- configuration ---
    Handle<Rigidbody> rigidBody;
    Handle<GameObject> flash;
    std::vector<Handle<GameObject>> models; // by type id
    Handle<TrailRenderer> trailRenderer;
    std::vector<AudioClipRef> kicks, wallHit, explosions;
    Handle<GameObject> explosion;
    float explosionRadius = 7;
    float defaultFlashScale = 0.25f;

    // --- state ---
    int hits = 0;

    static void Fields(FieldList<BallProjectile>& f);

    void SetType(const BallDefinition* definition, int id);
    void Launch(Vec3 impulse, GameManager* gmgr);
    void Flash() { Flash(defaultFlashScale); }
    void Flash(float scale);

    int TypeID() const { return typeID; }
    const BallDefinition* Definition() const { return definition; }
    bool IsFlying() const { return flying; }
    bool Launched() const { return GMgr != nullptr; }
    float TimeToLive() const { return ttl; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnDestroy() override;
    bool Reusable() const override { return true; }
    void OnReuse() override;

private:
    void Explode();
    void ShowModel();
    void PathTest();

    GameManager* GMgr = nullptr;
    AudioSource* audioSource = nullptr;
    const BallDefinition* definition = nullptr;
    int typeID = 0;
    Vec3 launchImpulse{0, 0, 0};
    bool flying = false;
    float ttl = 3;
    int reactionCooldown = 0;
    Vec3 lastPosition{0, 0, 0};
    Color trailColor{1, 1, 1, 1};
    float alphaFade = 1;
    bool trailOn = false;
    bool destroyReported = false;
    bool started = false;
    bool modelsDirty = false;
    std::array<RaycastHit, PathHits> trailResults{};
    std::array<Collider*, BlastHits> blastResults{};
};
