// The shared helpers: eases and the pre-order search.
#include "Core/Util.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

// InvSquare01 follows 1 - (1 - t)^2, so 0.5 gives 0.75, and InvPow(0.5, 3) gives 1 - 0.5^3 =
// 0.875. Unclamped, a phase of 2 would fall back to 0 and -1 would give -3.
TEST(UtilHelpers, EasesClampTheirPhase) {
    EXPECT_EQ(Util::InvSquare01(2), 1);
    EXPECT_EQ(Util::InvSquare01(-1), 0);
    EXPECT_FLOAT_EQ(Util::InvSquare01(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Util::InvPow(0.5f, 3), 0.875f);
}

TEST(UtilHelpers, FindInDescendantsSearchesPreOrderFromTheObjectItself) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    GameObject* root = s.CreateObject("Door");
    GameObject* a = s.CreateObject("A", &root->transform());
    GameObject* deep = s.CreateObject("Knob", &a->transform());
    GameObject* b = s.CreateObject("Knob", &root->transform());
    EXPECT_EQ(Util::FindInDescendants(root, "Door"), root);
    EXPECT_EQ(Util::FindInDescendants(root, "Knob"), deep); // met before the later sibling
    EXPECT_EQ(Util::FindInDescendants(b, "Knob"), b);
    // Names match by exact case, so "knob" does not find "Knob".
    EXPECT_EQ(Util::FindInDescendants(root, "knob"), nullptr);
    EXPECT_EQ(Util::FindInDescendants(nullptr, "Knob"), nullptr);
}

TEST(UtilHelpers, CalculateBoundsStartsAtTheObjectsPosition) {
    Engine engine;
    GameObject* o = engine.ActiveScene().CreateObject("Empty");
    o->transform().SetPosition({1, 2, 3});
    // With nothing to measure, the result is a zero-size box at (1, 2, 3), not one at the world
    // origin.
    const Bounds b = Util::CalculateBounds(*o);
    EXPECT_EQ(b.Center(), Vec3(1, 2, 3));
    EXPECT_EQ(b.Size(), Vec3(0));
}
