#pragma once
// Base of everything drawn in the 3D scene: a material (shared, or this renderer's own copy), shadow
// flags and world-space bounds. The desktop front end draws every enabled renderer; headless keeps
// the same state.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/Bounds.h"
#include "Platform/Render/Material.h"

#include <memory>
#include <vector>

class Camera;

class Renderer : public Component {
public:
    bool CastShadows = true;
    bool ReceiveShadows = true;
    int SortingOrder = 0; // among transparent renderers: higher draws later

    // The material as shared with other renderers (and the copies of this object).
    const std::shared_ptr<Material>& SharedMaterial() const { return material; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: the shared one is copied on first use, so changes stay here.
    Material& GetMaterial();
    bool HasOwnMaterial() const { return ownMaterial; }
    void OnPrewarm() override;

    // World-space box around what this renderer draws.
    virtual Bounds GetBounds() const = 0;
    // Whether the bounds touch the camera's view volume.
    bool IsVisibleFrom(const Camera& camera) const;

    // Enabled renderers in the order they were enabled.
    static const std::vector<Renderer*>& All();

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

protected:
    template <class T> static void BaseFields(FieldList<T>& f) {
        f.Add("Material", &Renderer::material)
            .Add("CastShadows", &Renderer::CastShadows)
            .Add("ReceiveShadows", &Renderer::ReceiveShadows)
            .Add("SortingOrder", &Renderer::SortingOrder);
    }

    std::shared_ptr<Material> material;
    bool ownMaterial = false;

private:
    // The last own copy, kept when the material is set back to a shared one (as a pooled copy's
    // is when handed out again), so the next own copy is written into it instead of made anew.
    std::shared_ptr<Material> spareMaterial;
};
