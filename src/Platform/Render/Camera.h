#pragma once
// A perspective (or orthographic) camera. It looks along its transform's +z with +y up; screen
// positions are pixels from the bottom left of the engine's screen.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <vector>

struct Ray {
    Vec3 Origin{0, 0, 0};
    Vec3 Direction{0, 0, 1}; // unit length
    Vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

enum class CameraClear { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
public:
    float FieldOfView = 60.0f; // vertical, degrees
    float Near = 0.3f;
    float Far = 1000.0f;
    Color ClearColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClear ClearFlags = CameraClear::SolidColor;
    float Depth = 0; // cameras draw in rising depth order
    bool Orthographic = false;
    float OrthographicSize = 5.0f; // half the view height in world units
    int CullingMask = ~0;          // layers this camera draws

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* Main();
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    int PixelWidth() const; // the engine's screen size
    int PixelHeight() const;
    float Aspect() const;

    // World to camera space in OpenGL's convention (looking along -z): our +z is flipped.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const; // clip depth -1..1
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    // A ray from the near plane through the pixel.
    Ray ScreenPointToRay(const Vec2& pixels) const;
    Ray ViewportPointToRay(const Vec2& viewport) const; // 0..1 from the bottom left
    // x, y in pixels from the bottom left; z = distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    // The inverse: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
    static void Fields(FieldList<Camera>& f);
};
