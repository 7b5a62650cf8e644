/*
 * Keeps the list of enabled cameras and converts points between world, viewport and screen space.
 * The screen methods only scale by the pixel size and leave the rest to the viewport ones, which
 * apply the transform's pose and the perspective or orthographic lens. The z of these points is
 * the distance along the camera's forward axis, not clip depth.
 */
#include "Platform/Render/Camera.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

KR_COMPONENT(Camera);

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}
void Forget(Camera* c) {
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
} // namespace

void Camera::Fields(FieldList<Camera>& f) {
    f.Add("FieldOfView", &Camera::FieldOfView)
        .Add("Near", &Camera::Near)
        .Add("Far", &Camera::Far)
        .Add("ClearColor", &Camera::ClearColor)
        .Enum("ClearFlags", &Camera::ClearFlags, {"SolidColor", "DepthOnly", "Nothing"})
        .Add("Depth", &Camera::Depth)
        .Add("Orthographic", &Camera::Orthographic)
        .Add("OrthographicSize", &Camera::OrthographicSize)
        .Add("CullingMask", &Camera::CullingMask);
}

void Camera::OnEnable() {
    // Removing first keeps a single entry per camera, and a camera enabled again moves to the end
    // of the order.
    Forget(this);
    Registry().push_back(this);
}
void Camera::OnDisable() {
    Forget(this);
}
Camera::~Camera() {
    // Covers a camera destroyed while still listed, which would leave a dangling pointer for
    // Main() to follow.
    Forget(this);
}

const std::vector<Camera*>& Camera::AllCameras() {
    return Registry();
}

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : Registry()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        // Only remembered, since a tagged camera later in the list still wins.
        if (!first) first = c;
    }
    return first;
}

int Camera::PixelWidth() const {
    Engine* e = Engine::CurrentOrNull();
    // At least 1, so that Aspect() and the divisions by pixel size never divide by zero.
    return e ? std::max(1, e->GetInput().ScreenWidth()) : 1280;
}
int Camera::PixelHeight() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? std::max(1, e->GetInput().ScreenHeight()) : 720;
}
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    // Scale plays no part in a view; mirror z so the camera's +z becomes OpenGL's -z.
    Mat4 world = PoseMatrix(t->Position(), t->Rotation(), Vectors::One);
    // The inverse pose is applied first, then the flip: a point 5 units ahead has z = 5 in camera
    // space and leaves as -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    float aspect = Aspect();
    if (Orthographic) {
        // With OrthographicSize 5 on a 1280 by 720 screen, h is 5 and w about 8.89.
        float h = OrthographicSize, w = h * aspect;
        return glm::ortho(-w, w, -h, h, Near, Far);
    }
    return glm::perspective(glm::radians(FieldOfView), aspect, Near, Far);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 clip = ViewProjectionMatrix() * Vec4(world, 1.0f);
    Vec3 local = transform()->InverseTransformDirection(world - transform()->Position());
    float w = Orthographic ? 1.0f : clip.w;
    // In perspective, w is the distance in front of the camera and reaches zero in the camera's
    // own plane. The nudge keeps its sign, so points just behind stay behind.
    if (std::fabs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, local.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * PixelWidth(), v.y * PixelHeight(), v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    // Camera-space point at depth z through the viewport position, then to world space.
    float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
    // With a 90 degree field of view and aspect 1, tanHalf is 1, so viewport (1, 0.5) at depth 10
    // becomes (10, 0, 10).
    Vec3 local;
    if (Orthographic) {
        local = {nx * OrthographicSize * Aspect(), ny * OrthographicSize, viewport.z};
    } else {
        float tanHalf = std::tan(glm::radians(FieldOfView) * 0.5f);
        local = {nx * tanHalf * Aspect() * viewport.z, ny * tanHalf * viewport.z, viewport.z};
    }
    return transform()->Position() + transform()->Rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint({screen.x / PixelWidth(), screen.y / PixelHeight(), screen.z});
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, Near});
    // Orthographic rays are parallel, so only their origin depends on the viewport position.
    if (Orthographic) return {nearPoint, transform()->Forward()};
    // A second point one unit deeper on the same line of sight gives the direction.
    Vec3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, Near + 1.0f});
    return {nearPoint, Vectors::Normalized(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(const Vec2& pixels) const {
    return ViewportPointToRay({pixels.x / PixelWidth(), pixels.y / PixelHeight()});
}
