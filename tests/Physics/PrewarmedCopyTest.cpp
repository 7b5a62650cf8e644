// A copy made ahead to wait in the scene's pool has its body, collider and own material made before
// its first use; handed out, it must play exactly as a copy made on the spot.
#include "PhysicsTestKit.h"

#include "Platform/Render/MeshRenderer.h"

#include <memory>

namespace {
class PrewarmedCopy : public PhysicsTest {
protected:
    void SetUp() override {
        ball = store.CreateObject("Ball");
        ball->AddComponent<SphereCollider>()->Radius = 0.5f;
        ball->AddComponent<Rigidbody>()->Mass = 1;
        auto red = std::make_shared<Material>();
        red->SetColor({1, 0, 0, 1});
        ball->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
    }
    Scene store{nullptr, "templates"};
    GameObject* ball = nullptr;

    static bool RayFindsFromAbove(GameObject* o) {
        RaycastHit hit;
        const Vec3 p = o->transform().Position();
        return Physics::Raycast(p + Vec3{0, 10, 0}, {0, -1, 0}, hit, 20) && hit.HitObject() == o;
    }
};

TEST_F(PrewarmedCopy, FallsAndIsHitAsACopyMadeOnTheSpot) {
    scene.Prewarm(*ball, 2);
    ASSERT_EQ(scene.WaitingCopies(), 2);
    GameObject* warm = scene.Spawn(*ball, Vec3{-5, 10, 0}, Quat{1, 0, 0, 0});
    EXPECT_EQ(scene.WaitingCopies(), 1) << "a waiting copy is handed out";
    GameObject* cold = scene.Instantiate(*ball, Vec3{5, 10, 0}, Quat{1, 0, 0, 0}); // never pooled

    RunSeconds(0.5f);
    EXPECT_LT(Height(warm), 9.0f) << "its body is in the world and falls";
    EXPECT_FLOAT_EQ(Height(warm), Height(cold));
    EXPECT_TRUE(RayFindsFromAbove(warm));
    EXPECT_TRUE(RayFindsFromAbove(cold));

    // Its own material starts as the template's and stays its own.
    auto* r = warm->GetComponent<MeshRenderer>();
    EXPECT_FALSE(r->HasOwnMaterial());
    Material& own = r->GetMaterial();
    EXPECT_NE(&own, ball->GetComponent<MeshRenderer>()->SharedMaterial().get());
    EXPECT_EQ(own.Color(), Color(1, 0, 0, 1));
    own.SetColor({0, 0, 1, 1});
    own.SetFloat("_Glow", 2);
    EXPECT_EQ(ball->GetComponent<MeshRenderer>()->SharedMaterial()->Color(), Color(1, 0, 0, 1));
    EXPECT_FALSE(ball->GetComponent<MeshRenderer>()->SharedMaterial()->HasProperty("_Glow"));

    // Back in the pool and out again: the same as the first time.
    scene.Destroy(warm);
    RunSteps(1);
    GameObject* again = scene.Spawn(*ball, Vec3{-5, 10, 0}, Quat{1, 0, 0, 0});
    EXPECT_EQ(again, warm);
    EXPECT_EQ(again->GetComponent<MeshRenderer>()->GetMaterial().Color(), Color(1, 0, 0, 1));
    EXPECT_FALSE(again->GetComponent<MeshRenderer>()->GetMaterial().HasProperty("_Glow"));
    const float start = Height(again);
    RunSeconds(0.5f);
    EXPECT_LT(Height(again), start - 1.0f);
    EXPECT_TRUE(RayFindsFromAbove(again));
}
} // namespace
