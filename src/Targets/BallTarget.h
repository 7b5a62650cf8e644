#pragma once
// One target. A ball's path test finds it (CollideWithBall) or a blast or electro strike wrecks it
// from a distance (WreckFrom); either way it scores, tells its spawner, pays out its bonus and breaks
// into a fractured model taken from the FracturePool.
#include "GameEffects/GameEffectFactory.h"
#include "Logic/ITarget.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/Model.h"
#include "Platform/Render/Renderer.h"
#include "Targets/AutoDespawner.h"
#include "Targets/TargetSpawner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioSource;
class AutoDespawner;
class BallProjectile;
class GameManager;
class Renderer;
class TargetSpawner;

class BallTarget : public Component, public ITarget {
public:
    static constexpr uint8_t DukatBonusID = 0;
    static constexpr uint8_t TimeBonusID = 1;
    static constexpr uint8_t MysteryBonusID = 2;
    static constexpr float WeakBreakForce = 0;
    static constexpr float StrongBreakForce = 20;
    static constexpr int TargetLayer = 9;
    static constexpr int TargetLayerMask = 1 << TargetLayer;

    struct BonusIcon {
        std::string Icon; // texture name
        ::Color Color{1, 1, 1, 1};
        // A model from data/models shown instead of the texture (a spinning coin, clock or box);
        // null: the icon renderer keeps its mesh and shows the texture.
        std::shared_ptr<const ::Model> Model;
        static void Fields(FieldList<BonusIcon>& f);
    };

    // --- configuration ---
    Handle<TargetSpawner> parentSpawner;
    int scoreValue = 0; // 0: worth max(100, trunc(distance / 3) * 100) from the room's shooting spot
    std::vector<Handle<GameObject>> effectTemplates;
    Handle<GameObject> fireTrailTemplate;
    std::vector<Handle<GameObject>> dukatEffectTemplates;
    Handle<GameObject> bonusAttachmentPoint;
    Handle<GameObject> targetSpinner;
    Handle<Renderer> bonusIconRenderer;
    Handle<Renderer> bonusTargetRenderer;
    std::vector<BonusIcon> bonusIcons;
    std::vector<AudioClipRef> shatterClips;
    float spinnerScale = 0.01f;

    // --- state ---
    std::optional<EffectId> effect;
    bool dead = false;
    bool showOff = false;
    bool bonus = false;
    float timeBonus = 0;
    int dukatBonus = 0;
    Handle<AutoDespawner> despawner;

    static void Fields(FieldList<BallTarget>& f);

    bool IsBonus() const override { return bonus; }

    void SetDukatBonus(int amount);
    void SetTimeBonus(float seconds);
    void SetEffect(std::optional<EffectId> e);
    void CollideWithBall(BallProjectile& ball);
    // False (nothing done) when already dead; `part` is one of the flying pieces, or null.
    bool WreckFrom(BallProjectile& ball, float power, float radius, GameObject*& part);

    void Awake() override;
    void Start() override;
    void Update() override;
    bool Reusable() const override { return true; }
    void OnReuse() override;

private:
    void MarkBonus(uint8_t id);
    void CheckDukats();
    int BallsReturned(const BallProjectile& ball) const;
    GameManager* Manager() const;
    void PlayShatter(GameObject& lastPiece);
    void Vibrate() const;

    AudioSource* audioSource = nullptr;
};
