/*
 * Lets a component class add itself to the registry during static initialisation, and converts
 * handles between memory and JSON. A registered class brings a factory and the fields its static
 * Fields function lists. References to templates are resolved while reading, but references to
 * objects in the same file wait in the load context's fixup list, because their target may not
 * have been created yet.
 */
#pragma once
// Component classes by name: a factory and the field table of each, for scene files and copies.
//
// In the class's .cpp file:   KR_COMPONENT(Spinner);
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

struct ComponentType {
    std::string Name;
    // A type_index has no default constructor, so an entry must be built with its type given.
    std::type_index Type;
    std::function<std::unique_ptr<Component>()> Create;
    std::vector<FieldInfo> Fields; // includes "enabled"
};

class ComponentRegistry {
public:
    template <class T> static bool Register(const char* name) {
        static_assert(std::is_base_of_v<Component, T>);
        FieldList<T> f;
        // A class without a static Fields function still registers; its table then holds just the
        // "enabled" field that Add inserts.
        if constexpr (requires { T::Fields(f); }) T::Fields(f);
        Add(ComponentType{name, std::type_index(typeid(T)), [] { return std::make_unique<T>(); },
                          std::move(f.Infos())});
        return true;
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Of(const Component& c);
    static const ComponentType* Of(std::type_index t);
    static std::vector<std::string> Names();
    // Registered name of a class, else its C++ name.
    static std::string NameOf(std::type_index t);

private:
    static void Add(ComponentType type);
};

// The result of Register initialises a static constant, which is what makes the call run. The
// class name is pasted into that constant's name, so it must be a plain identifier without a
// namespace prefix.
#define KR_COMPONENT(Type)                                                                                   \
    [[maybe_unused]] static const bool kr_component_registered_##Type =                                      \
        ComponentRegistry::Register<Type>(#Type)

// ---- reference fields ----
class TemplateStore;

template <class T> void FieldCodec<Handle<T>>::Read(Handle<T>& v, const Json& j, LoadContext& c) {
    if (j.is_null()) {
        v.Reset();
        return;
    }
    if (!j.is_string()) c.Fail("expected a reference (an object path, \"@template\" or null)");
    std::string path = j.get<std::string>();
    auto resolve = [](GameObject* o) -> T* {
        if constexpr (std::is_same_v<T, GameObject>)
            return o;
        else
            return o ? o->GetComponent<T>() : nullptr;
    };
    auto typeName = [] {
        if constexpr (std::is_same_v<T, GameObject>)
            return std::string("object");
        else
            return ComponentRegistry::NameOf(std::type_index(typeid(T)));
    };
    // The marker is cut off before the lookup: "@Ball" loads the template named "Ball". An empty
    // string skips this branch and is treated as an object path.
    if (!path.empty() && path[0] == '@') {
        GameObject* root = nullptr;
        try {
            root = LoadTemplateRoot(std::string_view(path).substr(1));
        } catch (const SceneError& e) {
            // Name the reference as well as the template's own fault.
            c.Fail("template '" + path.substr(1) + "' cannot be used: " + e.what());
        }
        T* t = resolve(root);
        if (!t) c.Fail("template '" + path.substr(1) + "' has no " + typeName());
        v.Reset(t);
        return;
    }
    LoadContext* ctx = &c;
    // The context moves on to other objects before the fixup runs, so the current object and field
    // are copied now and put back then, letting an error name the place where the reference was
    // written.
    std::string object = c.ObjectPath, field = c.Field;
    // The handle and the context are captured by address, so neither may move or be destroyed
    // before the fixups have run.
    c.Fixups.push_back([&v, path, object, field, ctx, resolve, typeName] {
        GameObject* o = ctx->FindObject(path);
        ctx->ObjectPath = object;
        ctx->Field = field;
        if (!o) ctx->Fail("no object '" + path + "' in this file");
        T* t = resolve(o);
        if (!t) ctx->Fail("object '" + path + "' has no " + typeName());
        v.Reset(t);
    });
}

bool IsTemplateObject(const GameObject* o);
std::string TemplateNameOf(const GameObject* o);

// Mirrors Read: an empty handle becomes null, a template becomes "@" and its name, and another
// object becomes its path. For a component handle it is the owning object that gets written, and
// Read finds the component there again by type.
template <class T> Json FieldCodec<Handle<T>>::Write(const Handle<T>& v, SaveContext& c) {
    T* t = v.Get();
    if (!t) return nullptr;
    const GameObject* o;
    if constexpr (std::is_same_v<T, GameObject>)
        o = t;
    else
        o = t->gameObject();
    if (IsTemplateObject(o)) {
        // Appended rather than "@" + name, which g++ 12 at -O3 misreads as an overflow.
        std::string ref = "@";
        ref += TemplateNameOf(o);
        return ref;
    }
    return c.PathOf(o);
}
