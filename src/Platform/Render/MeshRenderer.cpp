/*
 * Ties a renderer to a mesh and works out its box in local and world space. Scene files name a
 * primitive, which SetPrimitive looks up; the local box is cached per mesh and version, and
 * GetBounds transforms it afresh on each call.
 */
#include "Platform/Render/MeshRenderer.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(MeshRenderer);

void MeshRenderer::Fields(FieldList<MeshRenderer>& f) {
    // "Mesh": a primitive's name. Run-time meshes are made in code and are not written to files.
    FieldInfo mesh;
    mesh.Name = "Mesh";
    mesh.Read = [](void* o, const Json& j, LoadContext& c) {
        auto* r = static_cast<MeshRenderer*>(o);
        if (j.is_null()) {
            r->mesh.reset();
            return;
        }
        std::string name = FieldCodecs::Text(j, c);
        if (!r->SetPrimitive(name))
            c.Fail("unknown mesh '" + name + "' (box, sphere, cylinder, plane, quad)");
    };
    mesh.Write = [](const void* o, SaveContext&) -> Json {
        // Compares the pointer as well as the name, so a run-time mesh that happens to be called
        // "box" is written as null and not mistaken for the primitive.
        auto* r = static_cast<const MeshRenderer*>(o);
        if (r->mesh && Mesh::Primitive(r->mesh->Name) == r->mesh) return r->mesh->Name;
        return nullptr;
    };
    // Both renderers end up sharing one mesh; no geometry is copied.
    mesh.Copy = [](void* d, const void* s, CopyContext&) {
        static_cast<MeshRenderer*>(d)->mesh = static_cast<const MeshRenderer*>(s)->mesh;
    };
    f.Infos().push_back(std::move(mesh));
    BaseFields(f);
}

bool MeshRenderer::SetPrimitive(std::string_view name) {
    auto m = Mesh::Primitive(name);
    if (!m) return false;
    // Going through SetMesh also drops the cached bounds.
    SetMesh(std::move(m));
    return true;
}

Bounds MeshRenderer::LocalBounds() const {
    if (!mesh) return {};
    // The version catches a mesh whose contents changed while its address stayed the same.
    if (boundsMesh != mesh.get() || boundsVersion != mesh->Version) {
        mesh->Bounds(localBounds.Min, localBounds.Max);
        boundsMesh = mesh.get();
        boundsVersion = mesh->Version;
    }
    return localBounds;
}

Bounds MeshRenderer::GetBounds() const {
    // Without a mesh the box shrinks to the object's position.
    if (!mesh) {
        Vec3 p = transform()->Position();
        return {p, p};
    }
    return LocalBounds().Transformed(transform()->LocalToWorld());
}
