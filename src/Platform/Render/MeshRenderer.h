#pragma once
// Draws a triangle mesh: a shared primitive by name ("box", "sphere", "cylinder", "plane", "quad"),
// a mesh made at run time, or a model from data/models (each part with its own material, tinted by
// the renderer's material colour; a skinned model in the pose its animator last set).
#include "Platform/Mesh.h"
#include "Platform/Render/Model.h"
#include "Platform/Render/Renderer.h"

#include <memory>
#include <vector>

class MeshRenderer : public Renderer {
public:
    // The mesh drawn; null draws nothing.
    const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<const Mesh> m) {
        mesh = std::move(m);
        model.reset();
        partMaterials.clear();
        skin.clear();
        shadowSkin.clear();
        boundsMesh = nullptr;
    }
    // A primitive by name; false (mesh unchanged) if the name is unknown.
    bool SetPrimitive(std::string_view name);

    // The model shown, or null for a plain mesh; its whole mesh is then SharedMesh().
    const std::shared_ptr<const Model>& GetModel() const { return model; }
    void SetModel(std::shared_ptr<const Model> m);
    // The model's materials as this renderer draws them (the file's, with the scene's changes).
    const std::vector<ModelMaterial>& PartMaterials() const { return partMaterials; }
    // Skinning matrices of a skinned model's joints (model space × inverse bind); the rest pose
    // until an animator poses it.
    const std::vector<Mat4>& Skin() const { return skin; }
    std::vector<Mat4>& MutableSkin() { return skin; }
    // The pose the figure's shadow is drawn in: its drawn pose, or a still one the animator keeps
    // while the figure only idles, so a breathing figure does not redraw the shadow map each frame.
    const std::vector<Mat4>& ShadowSkin() const { return shadowSkin.empty() ? skin : shadowSkin; }
    std::vector<Mat4>& MutableShadowSkin() { return shadowSkin; }

    Bounds LocalBounds() const;
    Bounds GetBounds() const override;

    static void Fields(FieldList<MeshRenderer>& f);

private:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<const Model> model;
    std::vector<ModelMaterial> partMaterials;
    std::vector<Mat4> skin, shadowSkin;
    // Local bounds of the mesh, redone when the mesh or its version changes.
    mutable const Mesh* boundsMesh = nullptr;
    mutable uint32_t boundsVersion = 0;
    mutable Bounds localBounds;
};
