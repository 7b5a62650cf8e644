// Cameras: projection both ways, the OpenGL view convention and which camera is the main one.
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

namespace {
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the centre at pixel (400, 300), which the tests below use directly.
        engine.GetInput().SetScreenSize(800, 600);
        GameObject* o = engine.ActiveScene().CreateObject("Camera");
        // Off the origin and turned about two axes, so a projection that ignores the camera's
        // position or rotation cannot pass by chance.
        o->transform().SetPosition({1, 2, -5});
        o->transform().SetEulerAngles({10, 20, 0});
        cam = o->AddComponent<Camera>();
    }
    Engine engine;
    Camera* cam = nullptr;
};

// Takes away the part of the offset that runs along the ray and measures the rest. The direction
// must have length 1. With the origin at zero and direction (0, 0, 1), the point (3, 4, 7) leaves
// (3, 4, 0), a distance of 5. Points behind the origin are measured to the extended line.
float DistanceToRay(const Ray& r, const Vec3& p) {
    Vec3 d = p - r.Origin;
    return glm::length(d - r.Direction * glm::dot(d, r.Direction));
}

struct ScreenCase {
    Vec2 Pixel;
    float Depth;
};
// The centre, two opposite corners and pixels close to the edges, with depths from 0.5 to 50.
const ScreenCase screenCases[] = {
    {{400, 300}, 5}, {{0, 0}, 1}, {{800, 600}, 20}, {{123, 456}, 3.5f}, {{799, 1}, 50}, {{10, 590}, 0.5f},
};

TEST_F(CameraTest, ScreenAndWorldRoundTripInPerspectiveAndOrthographic) {
    for (bool ortho : {false, true}) {
        cam->Orthographic = ortho;
        for (const ScreenCase& c : screenCases) {
            SCOPED_TRACE(testing::Message()
                         << (ortho ? "ortho " : "persp ") << c.Pixel.x << "," << c.Pixel.y);
            // The depth is measured along the camera's forward axis and not along the ray through
            // the pixel, so it has to come back unchanged as z, at the corners too.
            Vec3 world = cam->ScreenToWorldPoint({c.Pixel.x, c.Pixel.y, c.Depth});
            Vec3 back = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(back.x, c.Pixel.x, 1e-2f);
            EXPECT_NEAR(back.y, c.Pixel.y, 1e-2f);
            EXPECT_NEAR(back.z, c.Depth, 1e-3f);
            Ray ray = cam->ScreenPointToRay(c.Pixel);
            // Checked before DistanceToRay, whose result only holds for a unit direction.
            EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
            EXPECT_LT(DistanceToRay(ray, world), 1e-3f);
            // The ray starts on the near plane.
            EXPECT_NEAR(glm::dot(ray.Origin - cam->transform()->Position(), cam->transform()->Forward()),
                        cam->Near, 1e-4f);
        }
    }
}

TEST_F(CameraTest, CentreLooksAlongForwardAndAxesKeepTheirSides) {
    const Transform* t = cam->transform();
    Ray centre = cam->ScreenPointToRay({400, 300});
    EXPECT_NEAR(glm::dot(centre.Direction, t->Forward()), 1.0f, 1e-5f);

    Vec3 ahead = t->Position() + t->Forward() * 10.0f;
    Vec3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 400, 1e-3f);
    EXPECT_NEAR(s.y, 300, 1e-3f);
    EXPECT_NEAR(s.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->Right()).x, 400);
    // Screen y grows upwards, so a point above the centre has the larger value.
    EXPECT_GT(cam->WorldToScreenPoint(ahead + t->Up()).y, 300);
    // A negative depth is how callers recognise a point behind the camera.
    EXPECT_LT(cam->WorldToScreenPoint(t->Position() - t->Forward() * 3.0f).z, 0);
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndAspectComesFromTheScreen) {
    // 1200 / 600 is an aspect of 2, which widens the horizontal view while the vertical angle
    // stays at FieldOfView.
    engine.GetInput().SetScreenSize(1200, 600);
    cam->transform()->SetPose({0, 0, 0}, Rotations::Identity());
    cam->FieldOfView = 90;
    // tan(45) = 1: at depth 1 the top edge is 1 up and the right edge is 2 across.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 1, 1}).y, 600, 1e-2f);
    EXPECT_NEAR(cam->WorldToScreenPoint({2, 0, 1}).x, 1200, 1e-2f);
    // The same distance to the other side lands on pixel 0, so the view is symmetric about the
    // centre.
    EXPECT_NEAR(cam->WorldToScreenPoint({-2, -1, 1}).x, 0, 1e-2f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
}

TEST_F(CameraTest, ViewMatrixFlipsOurForwardToOpenGLsMinusZ) {
    const Transform* t = cam->transform();
    Vec4 v = cam->ViewMatrix() * Vec4(t->Position() + t->Forward() * 7.0f, 1.0f);
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, -7, 1e-4f);
    // Only the forward axis changes sign; right stays +x.
    Vec4 right = cam->ViewMatrix() * Vec4(t->Position() + t->Right(), 1.0f);
    EXPECT_NEAR(right.x, 1, 1e-4f);
    // Near and far planes land on clip depth -1 and 1.
    for (float d : {cam->Near, cam->Far}) {
        // Clip coordinates have to be divided by w before they can be compared with the range from
        // -1 to 1.
        Vec4 clip = cam->ViewProjectionMatrix() * Vec4(t->Position() + t->Forward() * d, 1.0f);
        EXPECT_NEAR(clip.z / clip.w, d == cam->Near ? -1.0f : 1.0f, 1e-3f);
    }
}

// Walks through the choice step by step: no camera gives null, an untagged one serves until a
// tagged one appears, and the tagged one is passed over while its component is disabled or its
// object is inactive.
TEST(CameraMain, TaggedEnabledCameraWinsElseTheFirst) {
    Engine engine;
    Scene& s = engine.ActiveScene();
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = s.CreateObject("First")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    GameObject* taggedObject = s.CreateObject("Tagged");
    taggedObject->SetTag("MainCamera");
    Camera* tagged = taggedObject->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    tagged->SetEnabled(true);
    taggedObject->SetActive(false);
    EXPECT_EQ(Camera::Main(), first);
    s.DestroyImmediate(first->gameObject());
    // The tagged camera still exists, but its object is inactive, so it is not used even as a last
    // resort.
    EXPECT_EQ(Camera::Main(), nullptr);
}
} // namespace
