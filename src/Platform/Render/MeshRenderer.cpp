/*
 * Holds what a renderer draws, either a plain mesh or a model with its own copy of the model's
 * materials and skinning matrices, and describes both to the field system. SetMesh clears all
 * model state, so whatever shows a model must set the mesh first and the model afterwards. The
 * "Mesh" and "Model" fields follow the same order and split the work: when a model is shown,
 * "Mesh" writes null and "Model" carries everything. Bounds are measured lazily and cached for the
 * current mesh.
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
            // Resets just the mesh, not the model state, unlike SetMesh(nullptr).
            r->mesh.reset();
            return;
        }
        std::string name = FieldCodecs::Text(j, c);
        if (!r->SetPrimitive(name))
            c.Fail("unknown mesh '" + name + "' (box, sphere, cylinder, plane, quad)");
    };
    mesh.Write = [](const void* o, SaveContext&) -> Json {
        auto* r = static_cast<const MeshRenderer*>(o);
        if (r->model) return nullptr; // written as the model
        // Compares pointers, not just names: a run-time mesh that happens to be called "box" is
        // not the shared primitive and is written as null.
        if (r->mesh && Mesh::Primitive(r->mesh->Name) == r->mesh) return r->mesh->Name;
        return nullptr;
    };
    mesh.Copy = [](void* d, const void* s, CopyContext&) {
        static_cast<MeshRenderer*>(d)->SetMesh(static_cast<const MeshRenderer*>(s)->mesh);
    };
    // "Mesh" has to come before "Model": its Copy calls SetMesh, which would wipe a model copied
    // earlier.
    f.Infos().push_back(std::move(mesh));

    // "Model": a file under data/models by name ("crate"), or {"File": "crate", "Materials":
    // {"Planks": {"Color": "#8a6a48", "Emissive": [0, 0, 0], "Texture": "wood"}}}: the scene's own
    // look for the materials the file names.
    FieldInfo model;
    model.Name = "Model";
    model.Read = [](void* o, const Json& j, LoadContext& c) {
        auto* r = static_cast<MeshRenderer*>(o);
        if (j.is_null()) { // no model: a plain mesh, which the "Mesh" field holds
            // Clears only when a model is shown, because otherwise this would throw away the plain
            // mesh that "Mesh" has just read.
            if (r->model) r->SetMesh(nullptr);
            return;
        }
        const Json* changes = nullptr;
        std::string file;
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "File" && it.key() != "Materials") c.Fail("a model has File and Materials");
            if (!j.contains("File")) c.Fail("a model needs its File");
            file = FieldCodecs::Text(j["File"], c);
            if (j.contains("Materials")) changes = &j["Materials"];
        } else {
            file = FieldCodecs::Text(j, c);
        }
        std::shared_ptr<const Model> m;
        try {
            // A load error is passed on through c.Fail, the same route as the other mistakes in
            // this field.
            m = Model::Load(file);
        } catch (const SceneError& e) {
            c.Fail(e.what());
        }
        // This fills partMaterials with the file's materials, so it must precede the changes
        // below. They edit this renderer's copy and leave the shared Model alone.
        r->SetModel(m);
        if (!changes) return;
        if (!changes->is_object()) c.Fail("Materials: expected an object of material names");
        const std::string field = c.Field;
        for (auto it = changes->begin(); it != changes->end(); ++it) {
            c.Field = field + ".Materials." + it.key();
            int k = m->FindMaterial(it.key());
            // There is no branch for -1 after this, so the indexing below relies on Fail not
            // returning.
            if (k < 0) c.Fail("model '" + file + "' has no material '" + it.key() + "'");
            // An index from the model fits partMaterials because SetModel copied the list in the
            // same order. Keys the scene leaves out keep the file's values.
            ModelMaterial& mat = r->partMaterials[static_cast<size_t>(k)];
            if (!it->is_object()) c.Fail("expected an object with Color, Emissive or Texture");
            for (auto p = it->begin(); p != it->end(); ++p) {
                c.Field = field + ".Materials." + it.key() + "." + p.key();
                if (p.key() == "Color")
                    FieldCodec<Color>::Read(mat.BaseColor, *p, c);
                else if (p.key() == "Emissive")
                    FieldCodec<Vec3>::Read(mat.Emissive, *p, c);
                else if (p.key() == "Texture")
                    mat.Texture = FieldCodecs::Text(*p, c);
                else
                    c.Fail("a model material has Color, Emissive and Texture");
            }
        }
        c.Field = field;
    };
    model.Write = [](const void* o, SaveContext& ctx) -> Json {
        auto* r = static_cast<const MeshRenderer*>(o);
        if (!r->model) return nullptr;
        Json changes = Json::object();
        // Writes just the differences from the file, so later edits to the model file still reach
        // the materials the scene did not touch.
        for (size_t k = 0; k < r->partMaterials.size(); ++k) {
            const ModelMaterial& a = r->partMaterials[k];
            const ModelMaterial& b = r->model->Materials[k];
            Json one = Json::object();
            if (!(a.BaseColor == b.BaseColor)) one["Color"] = FieldCodec<Color>::Write(a.BaseColor, ctx);
            if (a.Emissive != b.Emissive)
                one["Emissive"] = Json::array({a.Emissive.x, a.Emissive.y, a.Emissive.z});
            if (a.Texture != b.Texture) one["Texture"] = a.Texture;
            if (!one.empty()) changes[a.Name] = one;
        }
        // With no changes the short form is enough: "crate" instead of an object with File and
        // Materials.
        if (changes.empty()) return r->model->Name;
        return Json{{"File", r->model->Name}, {"Materials", changes}};
    };
    model.Copy = [](void* d, const void* s, CopyContext&) {
        auto* dst = static_cast<MeshRenderer*>(d);
        auto* src = static_cast<const MeshRenderer*>(s);
        if (!src->model) return; // the mesh field copied the plain mesh
        // Assigned directly instead of through SetModel, which would put back the file's materials
        // and the rest pose; the copy keeps the source's changes and current pose.
        dst->mesh = src->mesh;
        dst->model = src->model;
        dst->partMaterials = src->partMaterials;
        dst->skin = src->skin;
        dst->shadowSkin = src->shadowSkin;
        dst->boundsMesh = nullptr;
    };
    f.Infos().push_back(std::move(model));
    BaseFields(f);
}

// SetMesh goes first because it resets model, partMaterials and both skins. It leaves shadowSkin
// empty, so ShadowSkin() falls back to the rest pose computed here.
void MeshRenderer::SetModel(std::shared_ptr<const Model> m) {
    SetMesh(m ? m->Whole : nullptr);
    model = std::move(m);
    if (!model) return;
    partMaterials = model->Materials;
    if (model->Skinned()) {
        std::vector<JointPose> rest;
        model->RestPose(rest);
        model->SkinMatrices(rest, skin);
    }
}

bool MeshRenderer::SetPrimitive(std::string_view name) {
    // Looked up before anything is touched, so an unknown name leaves the current mesh or model in
    // place.
    auto m = Mesh::Primitive(name);
    if (!m) return false;
    SetMesh(std::move(m));
    return true;
}

Bounds MeshRenderer::LocalBounds() const {
    if (!mesh) return {};
    // Code that edits a mesh in place must change its Version, or the old box is returned. The
    // skin is not consulted, so an animated figure keeps the box of its unposed mesh.
    if (boundsMesh != mesh.get() || boundsVersion != mesh->Version) {
        mesh->Bounds(localBounds.Min, localBounds.Max);
        boundsMesh = mesh.get();
        boundsVersion = mesh->Version;
    }
    return localBounds;
}

Bounds MeshRenderer::GetBounds() const {
    if (!mesh) {
        // Without a mesh the box is a single point at the object's position.
        Vec3 p = transform()->Position();
        return {p, p};
    }
    return LocalBounds().Transformed(transform()->LocalToWorld());
}
