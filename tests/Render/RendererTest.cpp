// Materials shared and owned, renderer bounds, polylines and trails.
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

namespace {
// Compares by component with a tolerance, as positions and bounds that went through a rotation are
// not exact.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MaterialTest, PropertiesByNameWithDefaults) {
    Material m;
    EXPECT_EQ(m.GetColor("_TintColor"), Color::White());
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(0, 0));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1, 1));
    // Asking for a missing colour returned a default but did not store it, so the material still
    // counts as not having the property.
    EXPECT_FALSE(m.HasProperty("_TintColor"));
    m.SetColor("_TintColor", {1, 1, 1, 0.25f});
    m.SetTextureOffset("_MainTex", {0.5f, 0});
    m.SetTextureOffset("_MainTex", {0.75f, 0}); // replaces, does not add
    m.SetFloat("_Glow", 2);
    EXPECT_EQ(m.GetColor("_TintColor").a, 0.25f);
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vec2(0.75f, 0));
    // Both offsets went into a single "_MainTex" entry.
    EXPECT_EQ(m.Textures().size(), 1u);
    EXPECT_EQ(m.GetFloat("_Glow"), 2);
    EXPECT_EQ(m.Color(), Color::White()); // "_Color" untouched
}

TEST(MaterialTest, OwnMaterialIsACopyAndCopiesOfObjectsShareTheMaterial) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    auto shared = std::make_shared<Material>();
    shared->SetColor({1, 0, 0, 1});
    auto* a = s.CreateObject("A")->AddComponent<MeshRenderer>();
    auto* b = s.CreateObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first GetMaterial() copies the shared material and gives the copy to this renderer, so
    // the edit reaches neither shared nor b. To change all users at once, the shared material
    // itself has to be edited.
    a->GetMaterial().SetColor({0, 1, 0, 1});
    EXPECT_TRUE(a->HasOwnMaterial());
    EXPECT_NE(a->SharedMaterial(), shared);
    EXPECT_EQ(shared->Color(), Color(1, 0, 0, 1));
    EXPECT_EQ(b->SharedMaterial()->Color(), Color(1, 0, 0, 1));
    // Later calls must return the same object. A fresh copy each time would make pointers kept by
    // callers go stale and lose track of earlier edits.
    Material* own = &a->GetMaterial();
    EXPECT_EQ(&a->GetMaterial(), own); // copied once only

    // b has no copy of its own, so its clone points to the very same material rather than to an
    // equal one.
    GameObject* copy = s.Instantiate(*b->gameObject());
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->SharedMaterial(), shared);
}

TEST(BoundsTest, MeshBoundsFollowPositionScaleAndRotation) {
    Engine engine;
    auto* r = engine.ActiveScene().CreateObject("Box")->AddComponent<MeshRenderer>();
    ASSERT_TRUE(r->SetPrimitive("box"));
    // An unknown name is refused and the box stays in place, as the sizes below show.
    EXPECT_FALSE(r->SetPrimitive("teapot"));
    Transform& t = r->gameObject()->transform();
    t.SetPosition({1, 2, 3});
    t.SetLocalScale({2, 1, 1});
    ExpectVec(r->GetBounds().Size(), {2, 1, 1});
    ExpectVec(r->GetBounds().Center(), {1, 2, 3});
    t.SetEulerAngles({0, 90, 0});
    // A quarter turn about y swaps the x and z extents.
    ExpectVec(r->GetBounds().Size(), {1, 1, 2});
    t.SetEulerAngles({0, 45, 0});
    // The bounds stay aligned to the axes and grow to hold the turned box. At 45 degrees a 2 by 1
    // footprint reaches (2 + 1) / sqrt(2) = 1.5 * sqrt(2), about 2.12, along both x and z.
    ExpectVec(r->GetBounds().Size(), {1.5f * std::sqrt(2.0f), 1, 1.5f * std::sqrt(2.0f)});

    // A run-time mesh that changes gets new bounds once it says so.
    auto mesh = std::make_shared<Mesh>(*Mesh::Box());
    r->SetMesh(mesh);
    t.SetPose({0, 0, 0}, Rotations::Identity());
    t.SetLocalScale({1, 1, 1});
    // Reading the bounds before the edit matters: it gives a stored value the chance to go stale.
    ExpectVec(r->GetBounds().Size(), {1, 1, 1});
    for (auto& v : mesh->Vertices)
        v *= 3.0f;
    // Writing to Vertices goes straight into the array, so the mesh has to be told before new
    // bounds can be expected.
    mesh->Changed();
    ExpectVec(r->GetBounds().Size(), {3, 3, 3});
}

TEST(BoundsTest, VisibleOnlyInsideTheCameraView) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    Camera* cam = s.CreateObject("Camera")->AddComponent<Camera>();
    auto* r = s.CreateObject("Ball")->AddComponent<MeshRenderer>();
    r->SetPrimitive("sphere");
    // The camera keeps its default pose at the origin, looking along +z. The hidden cases are
    // behind it, far off to the side and too far away, and the last one is off centre but still in
    // view.
    struct Case {
        Vec3 At;
        bool Visible;
    } cases[] = {{{0, 0, 5}, true},
                 {{0, 0, -5}, false},
                 {{50, 0, 5}, false},
                 {{0, 0, 2000}, false},
                 {{3, 2, 5}, true}};
    for (auto& c : cases) {
        r->gameObject()->transform().SetPosition(c.At);
        EXPECT_EQ(r->IsVisibleFrom(*cam), c.Visible) << c.At.x << "," << c.At.y << "," << c.At.z;
    }
}

TEST(BoundsTest, OnlyEnabledRenderersAreDrawn) {
    Engine engine;
    auto* r = engine.ActiveScene().CreateObject("Box")->AddComponent<MeshRenderer>();
    // Searches the list anew on each call, since enabling and disabling change it.
    auto has = [&] {
        return std::find(Renderer::All().begin(), Renderer::All().end(), r) != Renderer::All().end();
    };
    EXPECT_TRUE(has());
    r->SetEnabled(false);
    EXPECT_FALSE(has());
    // Enabled again first, so that the next absence comes from the inactive object alone.
    r->SetEnabled(true);
    r->gameObject()->SetActive(false);
    EXPECT_FALSE(has());
}

TEST(LineRendererTest, WorldOrLocalPointsAndWidthInTheBounds) {
    Engine engine;
    auto* line = engine.ActiveScene().CreateObject("Line")->AddComponent<LineRenderer>();
    line->gameObject()->transform().SetPosition({10, 0, 0});
    // World space is the default, so the object's x of 10 has no effect yet. The points span (0,
    // 0, 0) to (4, 1, 0), and half the width, 0.25, is added on every side, z included.
    line->Positions = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}};
    line->StartWidth = line->EndWidth = 0.5f;
    Bounds b = line->GetBounds();
    ExpectVec(b.Min, {-0.25f, -0.25f, -0.25f});
    ExpectVec(b.Max, {4.25f, 1.25f, 0.25f});
    line->UseWorldSpace = false;
    // Now the points are relative to the object: x 4 becomes 14, and the centre moves from 2 to
    // 12.
    ExpectVec(line->WorldPosition(2), {14, 0, 0});
    ExpectVec(line->GetBounds().Center(), {12, 0.5f, 0});

    LogCapture log;
    // Index 3 is one past the end. That logs an error and leaves the list alone, it does not add a
    // point.
    line->SetPosition(3, {1, 1, 1});
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.5f);
}

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        object = engine.ActiveScene().CreateObject("Ball");
        trail = object->AddComponent<TrailRenderer>();
        trail->Time = 1.05f; // off the 0.1 s frame grid, so no point sits on the edge
        trail->MinVertexDistance = 0.5f;
    }
    // One frame of 0.1 s with the object at x.
    void Frame(float x) {
        // Moved before the step, so the trail sees the new position in this very frame.
        object->transform().SetPosition({x, 0, 0});
        engine.Step(0.1f);
    }
    Engine engine;
    GameObject* object = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, LeavesAPointEveryMinVertexDistanceAndForgetsOldOnes) {
    Frame(0);
    Frame(0.2f); // too close to the last point
    Frame(0.6f);
    Frame(1.2f);
    // Distance is measured from the last kept point: 0.2 is too near 0, 0.6 is far enough from 0,
    // and 1.2 is 0.6 beyond that. Three frames after the first point its age is 0.3.
    ASSERT_EQ(trail->PointCount(), 3);
    EXPECT_FLOAT_EQ(trail->Point(0).x, 0);
    EXPECT_FLOAT_EQ(trail->Point(2).x, 1.2f);
    EXPECT_NEAR(trail->PointAge(0), 0.3f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        Frame(1.2f); // standing still: no new points, old ones age out
    // After ten more frames the points are 1.3, 1.1 and 1.0 s old, and with Time at 1.05 only the
    // last one survives.
    EXPECT_EQ(trail->PointCount(), 1);
    EXPECT_FLOAT_EQ(trail->Point(0).x, 1.2f);
    Frame(1.2f);
    Frame(1.2f);
    // An emptied trail doesn't start again by itself: the object has not moved, so no point is
    // left at the same place.
    EXPECT_EQ(trail->PointCount(), 0);
}

TEST_F(TrailTest, NotEmittingKeepsWhatIsThereAndAddsNothing) {
    Frame(0);
    Frame(1);
    trail->Emitting = false;
    Frame(2);
    Frame(3);
    // Both points are still younger than Time, so they stay even though the object moved on by
    // more than the minimum distance.
    EXPECT_EQ(trail->PointCount(), 2);
    int vertices = 0;
    trail->ForEachVertex([&](const Vec3&, float) { ++vertices; });
    EXPECT_EQ(vertices, 2); // no head while not emitting
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
}

TEST_F(TrailTest, AFullRingDropsTheOldestAndSaysSoOnce) {
    trail->MaxPoints = 4;
    // Long enough that nothing ages out, so the limit of four is the only reason for points to go.
    trail->Time = 100;
    LogCapture log;
    for (int i = 0; i < 10; ++i)
        Frame(static_cast<float>(i));
    EXPECT_EQ(trail->PointCount(), 4);
    // Ten points at x 0 to 9 went in and the last four remain, oldest first.
    EXPECT_FLOAT_EQ(trail->Point(0).x, 6);
    EXPECT_FLOAT_EQ(trail->Point(3).x, 9);
    // Six points were dropped, but a full trail would otherwise log on every frame.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST(TextMeshTest, AnchorPlacesTheBlockAroundTheOrigin) {
    Engine engine;
    auto* text = engine.ActiveScene().CreateObject("Price")->AddComponent<TextMesh>();
    text->SetText("1234\n56");
    text->CharacterSize = 2;
    // The block is as wide as its longest line, four characters, and two lines high, both scaled
    // by CharacterSize.
    const float w = 4 * TextMesh::AverageAdvance * 2, h = 2 * 2;
    struct Case {
        TextAnchor Anchor;
        // Lower corner of the block with y pointing up: an upper anchor hangs the text below the
        // origin, so its minimum is -h, while a lower one starts at 0.
        Vec2 Min;
    } cases[] = {{TextAnchor::UpperLeft, {0, -h}},
                 {TextAnchor::MiddleCenter, {-w / 2, -h / 2}},
                 {TextAnchor::LowerRight, {-w, 0}},
                 {TextAnchor::UpperCenter, {-w / 2, -h}},
                 {TextAnchor::MiddleLeft, {0, -h / 2}}};
    for (auto& c : cases) {
        text->Anchor = c.Anchor;
        Vec2 mn, mx;
        text->LocalBlock(mn, mx);
        EXPECT_NEAR(mn.x, c.Min.x, 1e-5f) << static_cast<int>(c.Anchor);
        EXPECT_NEAR(mn.y, c.Min.y, 1e-5f) << static_cast<int>(c.Anchor);
        // The anchor moves the block but must not change its size.
        EXPECT_NEAR(mx.x - mn.x, w, 1e-5f);
        EXPECT_NEAR(mx.y - mn.y, h, 1e-5f);
    }
    EXPECT_EQ(text->LineCount(), 2);
}
} // namespace
