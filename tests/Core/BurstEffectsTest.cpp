// A visual burst grows and fades on its own copy of the material, then removes its object; the
// template it was copied from keeps its look. Confetti pieces are thrown up along their cannon.
#include "Core/ConfettiBurst.h"
#include "Core/EffectBurst.h"

#include "Platform/Engine.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

TEST(EffectBurst, GrowsFadesAndRemovesItself) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    GameObject* tmpl = scene.CreateObject("Flash");
    // The template stays inactive so that its own burst does not run; the copy is activated after
    // Instantiate.
    tmpl->SetActive(false);
    auto* burst = tmpl->AddComponent<EffectBurst>();
    burst->length = 0.5f;
    burst->startScale = 1;
    burst->endScale = 3;
    auto material = std::make_shared<Material>("Unlit/Transparent");
    material->SetColor({1, 0.5f, 0, 1});
    tmpl->AddComponent<MeshRenderer>()->SetSharedMaterial(material);

    // A Handle becomes empty once its object is destroyed, so the removal can be tested without
    // touching a dead pointer.
    Handle<GameObject> copy(scene.Instantiate(*tmpl));
    copy->SetActive(true);
    engine.Step(0.125f);
    const float scale = copy->transform().LocalScale().x;
    const float alpha = copy->GetComponent<MeshRenderer>()->GetMaterial().Color().a;
    EXPECT_GT(scale, 1);
    EXPECT_LT(scale, 3);
    EXPECT_LT(alpha, 1);
    EXPECT_GT(alpha, 0);
    engine.Step(0.125f);
    EXPECT_GT(copy->transform().LocalScale().x, scale);
    EXPECT_LT(copy->GetComponent<MeshRenderer>()->GetMaterial().Color().a, alpha);
    EXPECT_FLOAT_EQ(material->Color().a, 1); // the template's material is left alone

    // Two steps have taken 0.25 s of the 0.5 s length. Three more reach 0.625 s, and the loop
    // stops early when the handle is empty.
    for (int i = 0; i < 3 && copy; ++i) engine.Step(0.125f);
    EXPECT_FALSE(copy) << "the burst outlived its length";
}

TEST(ConfettiBurst, ThrowsEveryPieceUpAlongItsCannon) {
    Random::Seed(1);
    Engine engine;
    Scene& scene = engine.ActiveScene();
    // The burst is added ahead of its cannon and pieces, so the tree is completed inside one batch
    // before the first step runs.
    scene.BeginBatch();
    GameObject* root = scene.CreateObject("Confetti");
    auto* burst = root->AddComponent<ConfettiBurst>();
    burst->speed = 8;
    burst->spread = 1;
    GameObject* cannon = scene.CreateObject("Cannon", &root->transform());
    // Turning the up direction by -30 degrees about z gives (0.5, 0.87), so a speed of 8 becomes
    // about (4, 6.9). The limits of 0.5 and 4 checked below leave room for the spread and for one
    // step of gravity.
    cannon->transform().SetLocalRotation(Rotations::Euler({0, 0, -30})); // tilted towards +x
    std::vector<Rigidbody*> pieces;
    for (int i = 0; i < 6; ++i) {
        GameObject* piece = scene.CreateObject("Piece", &cannon->transform());
        piece->AddComponent<BoxCollider>()->Size = {0.1f, 0.1f, 0.01f};
        pieces.push_back(piece->AddComponent<Rigidbody>());
        pieces.back()->Mass = 0.01f;
    }
    scene.EndBatch();
    engine.Step(1.0f / 60);
    for (Rigidbody* p : pieces) {
        const Vec3 v = p->Velocity();
        EXPECT_GT(v.y, 4) << "thrown up";
        EXPECT_GT(v.x, 0.5f) << "along the tilted cannon";
    }
}
