#include "Platform/Render/Renderer.h"

#include "Platform/Render/Camera.h"

#include <algorithm>

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
void Forget(Renderer* r) {
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
}
} // namespace

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    material = std::move(m);
    ownMaterial = false;
}

void Renderer::OnPrewarm() {
    // The copy's own material waits made: its first GetMaterial copies into it, with room for a
    // property or two set on top (a bonus colour).
    if (spareMaterial) return;
    spareMaterial = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
    spareMaterial->ReserveProperties(2);
}

// After SetSharedMaterial the next call here copies again, so fetch the reference anew instead of
// keeping it.
Material& Renderer::GetMaterial() {
    if (!ownMaterial) {
        // The spare is only written over while nobody else holds it.
        if (spareMaterial && spareMaterial != material && spareMaterial.use_count() == 1) {
            if (material)
                *spareMaterial = *material;
            else
                *spareMaterial = Material();
            material = spareMaterial;
        } else {
            material = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
            spareMaterial = material;
        }
        ownMaterial = true;
    }
    return *material;
}

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    // Box against the six clip planes (Gribb-Hartmann), with the box's positive vertex per plane.
    Bounds b = GetBounds();
    // glm stores columns; after transposing, m[i] is row i, and each plane is the w row plus or
    // minus another row.
    Mat4 m = glm::transpose(camera.ViewProjectionMatrix());
    const Vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const Vec4& p : planes) {
        // This is the corner furthest along the plane's normal, so if it lies outside, the whole
        // box does. For plane (1, 0, 0, 5) and x from -9 to -6, it gives -6 + 5 = -1: not visible.
        // A box near a frustum corner can still pass while outside.
        Vec3 v{p.x >= 0 ? b.Max.x : b.Min.x, p.y >= 0 ? b.Max.y : b.Min.y, p.z >= 0 ? b.Max.z : b.Min.z};
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
}

const std::vector<Renderer*>& Renderer::All() {
    return Registry();
}

void Renderer::OnEnable() {
    // Removing first prevents a duplicate and puts the renderer last.
    Forget(this);
    Registry().push_back(this);
}
void Renderer::OnDisable() {
    Forget(this);
}
Renderer::~Renderer() {
    Forget(this);
}
