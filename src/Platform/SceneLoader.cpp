/*
 * Turns JSON object trees into scene objects and writes live objects back in the same shape.
 * LoadJson and LoadTemplateFile each set up a LoadContext, open a batch and let LoadObject build
 * the tree recursively; the context carries the current path and field for error messages. Work
 * queued in its Fixups runs after the objects exist and before the batch closes, so references can
 * point forward in the file. Write goes the other way, with WriteObject recursing over live
 * objects and components.
 */
#include "Platform/SceneLoader.h"

#include "Platform/Assets.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Scene.h"

#include <fmt/format.h>

namespace {
// Counted in levels: a root has 0 ancestors and passes, an object with 63 is the deepest allowed,
// and one with 64 fails.
constexpr int MaxObjectDepth = 64;

// A key that LoadObject learns to read must be added here as well, or CheckKeys rejects it.
const char* const ObjectKeys[] = {"name",     "tag",   "layer",      "active",   "static",   "position",
                                  "rotation", "scale", "components", "children", "template", "set"};

// A misspelt key such as "positon" stops the load instead of being silently ignored.
void CheckKeys(const Json& j, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : ObjectKeys)
            known = known || it.key() == k;
        if (!known) {
            ctx.Field = it.key();
            ctx.Fail("unknown key (objects take name, tag, layer, active, static, position, rotation, scale, "
                     "components, children, template, set)");
        }
    }
}

// A missing key leaves out untouched, so callers fill it with the object's current value first.
// The field name is set only around the read, so that a failure in the codec can name it and later
// errors do not.
template <class T> void ReadValue(const Json& j, const char* key, T& out, LoadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return;
    ctx.Field = key;
    FieldCodec<T>::Read(out, *it, ctx);
    ctx.Field.clear();
}

void ReadComponentFields(Component* c, const ComponentType& type, const Json& j, LoadContext& ctx) {
    ctx.Field.clear();
    ReadFields(type.Fields, c, j, ctx, "component " + type.Name);
    ctx.Field.clear();
}

GameObject* LoadObject(Scene& scene, const Json& j, Transform* parent, LoadContext& ctx) {
    std::string parentPath = ctx.ObjectPath;
    if (!j.is_object()) ctx.Fail("expected an object entry");
    // Children load recursively: a file nested absurdly deep would overflow the stack.
    int depth = 0;
    for (const Transform* up = parent; up; up = up->Parent())
        ++depth;
    if (depth >= MaxObjectDepth)
        ctx.Fail("objects are nested more than " + std::to_string(MaxObjectDepth) + " deep");
    // A name that is missing or not text becomes empty here. A template copy then keeps the name
    // it came with, while a plain object is refused further down.
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
    ctx.ObjectPath = parentPath.empty() ? name : parentPath + "/" + name;
    CheckKeys(j, ctx);

    GameObject* o;
    if (auto t = j.find("template"); t != j.end()) {
        ctx.Field = "template";
        if (!t->is_string()) ctx.Fail("expected a template name");
        GameObject* original = nullptr;
        try {
            original = Assets::Template(t->get<std::string>());
        } catch (const SceneError& e) {
            // Name the object that asks for it as well as the template's own fault.
            ctx.Fail(fmt::format("template '{}' cannot be used: {}", t->get<std::string>(), e.what()));
        }
        ctx.Field.clear();
        o = scene.Instantiate(*original, parent);
        if (!name.empty()) o->SetName(name);
        // Taken from the object itself, because without a name in the entry the path has to use
        // the template's.
        ctx.ObjectPath = parentPath.empty() ? o->Name() : parentPath + "/" + o->Name();
    } else {
        if (name.empty()) {
            ctx.Field = "name";
            ctx.Fail("every object needs a name");
        }
        o = scene.CreateObject(name, parent);
    }

    // Starts from what the object already has, so a template copy keeps its tag when the entry
    // gives none. The static flag, the pose and the scale below work the same way.
    std::string tag = o->Tag();
    ReadValue(j, "tag", tag, ctx);
    o->SetTag(tag);
    if (auto l = j.find("layer"); l != j.end()) {
        ctx.Field = "layer";
        // The range is checked in 64 bits before the cast: 4294967301 would turn into layer 5 in a
        // 32-bit int. Fractions, negative numbers and other types end up as -1 and fail below.
        int layer = l->is_string() ? Layers::NameToLayer(l->get<std::string>())
                    : l->is_number_integer() && l->get<std::int64_t>() >= 0 && l->get<std::int64_t>() <= 31
                        ? static_cast<int>(l->get<std::int64_t>())
                        : -1;
        if (layer < 0 || layer > 31) ctx.Fail("expected a layer number 0..31 or a known layer name");
        o->SetLayer(layer);
        ctx.Field.clear();
    }
    bool isStatic = o->IsStatic();
    ReadValue(j, "static", isStatic, ctx);
    o->SetStatic(isStatic);
    Vec3 pos = o->transform().LocalPosition(), scale = o->transform().LocalScale();
    Quat rot = o->transform().LocalRotation();
    ReadValue(j, "position", pos, ctx);
    ReadValue(j, "rotation", rot, ctx);
    ReadValue(j, "scale", scale, ctx);
    o->transform().SetLocalPose(pos, rot);
    o->transform().SetLocalScale(scale);

    if (auto comps = j.find("components"); comps != j.end()) {
        if (!comps->is_array()) {
            ctx.Field = "components";
            ctx.Fail("expected a list of components");
        }
        for (auto& cj : *comps) {
            ctx.Field = "type";
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                ctx.Fail("every component needs a \"type\"");
            const ComponentType* type = ComponentRegistry::Find(cj["type"].get<std::string>());
            if (!type) ctx.Fail(fmt::format("unknown component type '{}'", cj["type"].get<std::string>()));
            // Attached to its object before its fields are read.
            Component* c = o->AddComponent(type->Create());
            ReadComponentFields(c, *type, cj, ctx);
        }
    }
    // Runs after "components" and before "children", so a path can reach the template's own
    // children and an override can change a component just added, but objects listed under this
    // entry's "children" do not exist yet.
    if (auto sets = j.find("set"); sets != j.end()) {
        if (!sets->is_array()) {
            ctx.Field = "set";
            ctx.Fail("expected a list of {\"type\": ..., fields} overrides");
        }
        for (auto& sj : *sets) {
            ctx.Field = "set";
            if (!sj.is_object() || !sj.contains("type") || !sj["type"].is_string())
                ctx.Fail("every override needs a \"type\"");
            // Without a "path" the override applies to the object itself; with one, the search
            // starts at its transform.
            GameObject* target = o;
            if (auto p = sj.find("path"); p != sj.end()) {
                Transform* t = p->is_string() ? o->transform().Find(p->get<std::string>()) : nullptr;
                if (!t)
                    ctx.Fail(fmt::format("no child '{}' to override",
                                         p->is_string() ? p->get<std::string>() : "?"));
                target = t->Owner();
            }
            const ComponentType* type = ComponentRegistry::Find(sj["type"].get<std::string>());
            if (!type) ctx.Fail(fmt::format("unknown component type '{}'", sj["type"].get<std::string>()));
            Component* c = nullptr;
            // The loop does not stop at the first match, so among several components of the same
            // type the last one takes the override.
            for (auto& existing : target->Components())
                if (ComponentRegistry::Of(*existing) == type) c = existing.get();
            if (!c) ctx.Fail(fmt::format("'{}' has no {} to override", target->Name(), type->Name));
            // Works on a copy because the document is const. "path" says where the override goes
            // and is not a field of the component.
            Json fields = sj;
            fields.erase("path");
            ReadComponentFields(c, *type, fields, ctx);
        }
    }
    if (auto kids = j.find("children"); kids != j.end()) {
        if (!kids->is_array()) {
            ctx.Field = "children";
            ctx.Fail("expected a list of objects");
        }
        std::string here = ctx.ObjectPath;
        for (auto& kj : *kids) {
            ctx.ObjectPath = here;
            LoadObject(scene, kj, &o->transform(), ctx);
        }
    }
    // Applied last so a switched-off object is built whole before it goes quiet.
    bool active = o->ActiveSelf();
    ReadValue(j, "active", active, ctx);
    o->SetActive(active);
    ctx.ObjectPath = parentPath;
    return o;
}

// Must wait until the whole tree is built, since a fixup may look up an object that comes later in
// the file. They run in the order they were queued, and one that throws leaves the rest to the
// caller's error handling.
void RunFixups(LoadContext& ctx) {
    for (size_t i = 0; i < ctx.Fixups.size(); ++i)
        ctx.Fixups[i]();
    ctx.Fixups.clear();
}

// An unreadable file and bad JSON both come out as a SceneError that starts with the file's path,
// so callers handle one type. An empty file counts as bad JSON.
Json ParseFile(const std::filesystem::path& file) {
    auto text = Files::ReadAllText(file);
    if (!text) throw SceneError(file.string() + ": cannot read the file");
    try {
        return Json::parse(*text);
    } catch (const Json::parse_error& e) {
        throw SceneError(fmt::format("{}: not valid JSON: {}", file.string(), e.what()));
    }
}
} // namespace

void SceneLoader::LoadFile(Scene& scene, const std::filesystem::path& file) {
    LoadJson(scene, ParseFile(file), file.string());
}

// Objects already in the scene stay when loading fails. Of the document only "objects" is read
// here; the scene's name is left alone.
void SceneLoader::LoadJson(Scene& scene, const Json& doc, const std::string& fileLabel) {
    LoadContext ctx;
    ctx.File = fileLabel;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        ctx.Fail("a scene file is {\"name\": ..., \"objects\": [...]}");
    ctx.FindObject = [&scene](std::string_view path) { return scene.Find(path); };
    // The cleanup below removes roots from the back until this count is reached, which relies on
    // new roots being added at the end. With 3 roots before and 2 made by the file, it removes two
    // and stops at 3.
    size_t rootsBefore = scene.Roots().size();
    scene.BeginBatch();
    try {
        for (auto& oj : doc["objects"]) {
            ctx.ObjectPath.clear();
            LoadObject(scene, oj, nullptr, ctx);
        }
        RunFixups(ctx);
    } catch (...) {
        // A half-built scene never starts: take away what this file made, then report.
        while (scene.Roots().size() > rootsBefore)
            scene.DestroyImmediate(scene.Roots().back());
        // Closed after the cleanup, so the removed objects are gone when the batch ends, and
        // before the rethrow, so each BeginBatch has its EndBatch.
        scene.EndBatch();
        throw;
    }
    scene.EndBatch();
}

GameObject* SceneLoader::LoadTemplateFile(Scene& store, const std::filesystem::path& file) {
    Json doc = ParseFile(file);
    LoadContext ctx;
    ctx.File = file.string();
    GameObject* root = nullptr;
    // Looks inside this template only, not through the whole store. For "target/Below" the part
    // before the slash must equal the root's name and "Below" is searched under it; "target" alone
    // gives the root. Until LoadObject has returned, root is null and every lookup gives null, so
    // references have to be resolved in the fixups.
    ctx.FindObject = [&root](std::string_view path) -> GameObject* {
        if (!root) return nullptr;
        size_t slash = path.find('/');
        if (path.substr(0, slash) != root->Name()) return nullptr;
        if (slash == std::string_view::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        return t ? t->Owner() : nullptr;
    };
    store.BeginBatch();
    try {
        root = LoadObject(store, doc, nullptr, ctx);
        RunFixups(ctx);
    } catch (...) {
        if (root) store.DestroyImmediate(root);
        store.EndBatch();
        throw;
    }
    store.EndBatch();
    return root;
}

// Leaves out the tag "Untagged", layer 0, an active state and a non-static flag, but always writes
// the pose and scale. A template copy is written out in full, with no link to its template. The
// caller must supply whatever the field writers need in ctx.
Json SceneLoader::WriteObject(const GameObject& o, SaveContext& ctx) {
    Json j = Json::object();
    j["name"] = o.Name();
    if (o.Tag() != "Untagged") j["tag"] = o.Tag();
    if (o.Layer() != 0) {
        // A layer without a name is saved as its number; LoadObject accepts both forms.
        std::string ln = Layers::LayerToName(o.Layer());
        j["layer"] = ln.empty() ? Json(o.Layer()) : Json(ln);
    }
    if (!o.ActiveSelf()) j["active"] = false;
    if (o.IsStatic()) j["static"] = true;
    const Transform& t = o.transform();
    j["position"] = FieldCodec<Vec3>::Write(t.LocalPosition(), ctx);
    j["rotation"] = FieldCodec<Quat>::Write(t.LocalRotation(), ctx);
    j["scale"] = FieldCodec<Vec3>::Write(t.LocalScale(), ctx);
    Json comps = Json::array();
    for (auto& c : o.Components()) {
        if (!c->IsAlive()) continue;
        const ComponentType* type = ComponentRegistry::Of(*c);
        if (!type) continue; // made in code, not part of any file
        Json cj = Json::object();
        cj["type"] = type->Name;
        Json fields = WriteFields(type->Fields, c.get(), ctx);
        // Fields sit beside "type" in one flat object, the shape LoadObject passes to
        // ReadComponentFields.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            cj[it.key()] = it.value();
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json kids = Json::array();
    for (Transform* c : t.Children())
        if (c->Owner()->IsAlive()) kids.push_back(WriteObject(*c->Owner(), ctx));
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
}

Json SceneLoader::Write(const Scene& scene) {
    SaveContext ctx;
    // Gives references the object's path, the counterpart of the scene.Find lookup that LoadJson
    // installs.
    ctx.PathOf = [](const GameObject* o) { return o->Path(); };
    Json doc = Json::object();
    doc["name"] = scene.Name();
    Json objs = Json::array();
    for (GameObject* r : scene.Roots())
        if (r->IsAlive()) objs.push_back(WriteObject(*r, ctx));
    doc["objects"] = std::move(objs);
    return doc;
}
