#pragma once
// Draws a triangle mesh: a shared primitive by name ("box", "sphere", "cylinder", "plane", "quad")
// or a mesh made at run time.
#include "Platform/Mesh.h"
#include "Platform/Render/Renderer.h"

#include <memory>

class MeshRenderer : public Renderer {
public:
    // The mesh drawn; null draws nothing.
    const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<const Mesh> m) {
        mesh = std::move(m);
        boundsMesh = nullptr;
    }
    // A primitive by name; false (mesh unchanged) if the name is unknown.
    bool SetPrimitive(std::string_view name);

    Bounds LocalBounds() const;
    Bounds GetBounds() const override;

    static void Fields(FieldList<MeshRenderer>& f);

private:
    std::shared_ptr<const Mesh> mesh;
    // Local bounds of the mesh, redone when the mesh or its version changes.
    mutable const Mesh* boundsMesh = nullptr;
    mutable uint32_t boundsVersion = 0;
    mutable Bounds localBounds;
};
