#pragma once
// The game test scene with what a real kick needs: a ball template (with an electro model), a
// target template whose board sits on the targets' layer, a fracture pool of five broken models,
// the launcher on the player's stand and spawners spread out in the rooms. Kicks go through the
// pointer, as a player's do.
#include "../Core/GameTestScene.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/InputSystem.h"
#include "Platform/Physics.h"
#include "Platform/Render/LineRenderer.h"
#include "Shooting/ArcBall.h"
#include "Shooting/BallProjectile.h"
#include "Targets/AutoDespawner.h"
#include "Targets/BallTarget.h"
#include "Targets/FracturePool.h"
#include "Targets/RBIndex.h"

#include <cmath>

class KickSceneTest : public GameSceneTest {
protected:
    static constexpr float Height = 1000;     // screen height, pixels
    static constexpr float Sensitivity = 100; // degrees per screen height: 10 pixels a degree

    // Spawner positions in room space; the shooting spot is at (0, 0, -5).
    std::vector<Vec3> spawnerPositions{{0, 0, 10}, {3, 0, 10}, {-3, 0, 10}, {0, 0, 16}};
    float ballDrag = 0.05f;
    bool targetDespawner = false; // the target template carries its own AutoDespawner

    void BuildKit() {
        kit = std::make_unique<Scene>(nullptr, "kit");
        // The ball: three models, the electro one sparking.
        ball = kit->CreateObject("Ball");
        ball->SetTag("BALL");
        auto* body = ball->AddComponent<Rigidbody>();
        body->Mass = 0.45f;
        body->Drag = ballDrag;
        ball->AddComponent<SphereCollider>()->Radius = 0.11f;
        ball->AddComponent<AudioSource>()->PlayOnAwake = false;
        auto* projectile = ball->AddComponent<BallProjectile>();
        projectile->rigidBody = body;
        for (const char* name : {"Regular", "Bomb", "Electro"})
            projectile->models.emplace_back(kit->CreateObject(name, &ball->transform()));
        GameObject* electro = projectile->models[2].Get();
        auto* arc = electro->AddComponent<ArcBall>();
        arc->parentBall = projectile;
        GameObject* sparks = kit->CreateObject("Sparks", &electro->transform());
        for (int i = 0; i < 3; ++i)
            kit->CreateObject("Spark" + std::to_string(i), &sparks->transform())
                ->AddComponent<LineRenderer>();
        arc->minorArcContainer = sparks;
        arc->majorArc = kit->CreateObject("MajorArc", &electro->transform())->AddComponent<LineRenderer>();

        // The target: a board on the targets' layer that balls pass through.
        target = kit->CreateObject("Target");
        auto* t = target->AddComponent<BallTarget>();
        if (targetDespawner) target->AddComponent<AutoDespawner>();
        GameObject* board = kit->CreateObject("Board", &target->transform());
        board->SetLayer(BallTarget::TargetLayer);
        board->SetTag("Target");
        board->transform().SetLocalPosition({0, 1.2f, 0});
        auto* box = board->AddComponent<BoxCollider>();
        box->Size = {1.6f, 1.6f, 0.2f};
        box->IsTrigger = true;
        GameObject* marker = kit->CreateObject("Bonus", &target->transform());
        marker->SetActive(false);
        t->bonusAttachmentPoint = marker;

        // Broken models: kind 0 in 2 x 2 wedged blocks, the weak kinds in 2 x 1 blocks.
        for (int kind = 0; kind < 5; ++kind) {
            GameObject* f = kit->CreateObject("Fractured" + std::to_string(kind));
            auto* index = f->AddComponent<RBIndex>();
            index->gridX = 2;
            index->gridZ = kind == 0 ? 2 : 1;
            index->wedges = kind == 0;
            fractured.emplace_back(f);
        }
    }

    void Place(Scene& s, SpawnerRoom& room) {
        std::vector<TargetSpawner*> spawners;
        room.gameObject()->GetComponentsInChildren<TargetSpawner>(spawners, true);
        for (size_t i = 0; i < spawners.size() && i < spawnerPositions.size(); ++i) {
            spawners[i]->transform()->SetLocalPosition(spawnerPositions[i]);
            spawners[i]->targetTemplates = {target};
        }
        (void)s;
    }

    void Start(GameMode mode, const std::vector<std::string>& scripts) {
        BuildKit();
        afterManager = [this, mode](Scene& s) {
            gm->ballTypes[1].Effect = BallEffect::Exploding;
            gm->ballTypes[2].Effect = BallEffect::Electrical;
            launcher->transform()->SetParent(&stand->transform(), false);
            GameObject* spawn = s.CreateObject("BallSpawn", &stand->transform());
            spawn->transform().SetLocalPosition({0, 0.11f, 0});
            launcher->ballSpawn = spawn;
            launcher->ballTemplate = ball;
            launcher->previewLine = s.CreateObject("Path")->AddComponent<LineRenderer>();
            GameObject* poolObject = s.CreateObject("Pool");
            poolObject->transform().SetPosition({0, -50, 0});
            auto* pool = poolObject->AddComponent<FracturePool>();
            pool->count = 3;
            pool->templates = fractured;
            if (mode == GameMode::Survival)
                for (auto& r : gm->SurvivalData)
                    Place(s, *r);
            else
                for (auto& r : playlist)
                    Place(s, *r->GetComponent<SpawnerRoom>());
        };
        Build(mode, scripts);
        engine->GetInput().SetScreenSize(static_cast<int>(Height), static_cast<int>(Height));
        SettingsManager::Get(Pref::SensitivityX).SetFloatValue(Sensitivity);
        SettingsManager::Get(Pref::SensitivityY).SetFloatValue(Sensitivity);
        SettingsManager::Get(Pref::InvertX).SetBoolValue(false);
        SettingsManager::Get(Pref::InvertY).SetBoolValue(false);
    }

    // The aim whose predicted path passes closest to `point`, found on the launcher's own path.
    Vec2 AimAt(const Vec3& point) {
        const Vec2 saved = launcher->CurrentAim();
        const Vec3 from = launcher->ballSpawn->transform().Position();
        const Vec3 flat{point.x - from.x, 0, point.z - from.z};
        const float yaw = glm::degrees(std::atan2(flat.x, flat.z));
        Vec2 best{yaw, launcher->pitchMin};
        float bestMiss = 1e9f;
        for (float pitch = launcher->pitchMin; pitch <= launcher->pitchMax; pitch += 0.05f) {
            launcher->SetAim({yaw, pitch});
            launcher->SetTrajectoryPoints(from, launcher->GetLaunchVector(), 1,
                                          launcher->BallDragCoefficient());
            const auto& pts = launcher->PreviewPoints();
            for (size_t i = 1; i < pts.size(); ++i) {
                const float a = glm::length(Vec3{pts[i - 1].x, 0, pts[i - 1].z} - Vec3{from.x, 0, from.z});
                const float b = glm::length(Vec3{pts[i].x, 0, pts[i].z} - Vec3{from.x, 0, from.z});
                const float goal = glm::length(flat);
                if (a <= goal && b >= goal) {
                    const float f = (goal - a) / (b - a);
                    const float y = pts[i - 1].y + (pts[i].y - pts[i - 1].y) * f;
                    if (std::fabs(y - point.y) < bestMiss) {
                        bestMiss = std::fabs(y - point.y);
                        best = {yaw, pitch};
                    }
                    break;
                }
            }
        }
        launcher->SetAim(saved);
        return best;
    }

    // A drag from the middle of the screen that turns the aim to `aim`, then (when `release`) the
    // release at `releaseY` pixels (the drag's end when negative).
    void DragTo(Vec2 aim, float releaseY = -1, bool release = true) {
        const Vec2 now = launcher->CurrentAim();
        const Vec2 from{Height / 2, Height * 0.6f};
        const Vec2 to = from + (aim - now) * (Height / Sensitivity);
        InputSystem& in = engine->GetInput();
        in.PointerPressed(0, from);
        Frames(1);
        in.PointerMoved(0, to);
        Frames(1);
        if (!release) return;
        if (releaseY >= 0) {
            in.PointerMoved(0, {to.x, releaseY});
            Frames(1);
        }
        in.PointerReleased(0, releaseY >= 0 ? Vec2{to.x, releaseY} : to);
    }

    // The world point of a spawner's board centre.
    Vec3 BoardOf(int spawner) { return Spawner(spawner)->transform()->Position() + Vec3{0, 1.2f, 0}; }

    std::unique_ptr<Scene> kit;
    GameObject* ball = nullptr;
    GameObject* target = nullptr;
    std::vector<Handle<GameObject>> fractured;
};
