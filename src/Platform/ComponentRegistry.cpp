/*
 * Holds the process-wide table of component classes and finds an entry by registered name or by
 * C++ type. Add puts the shared "enabled" field in front of the class's own fields and then files
 * the entry under both keys. Entries are not removed, so the pointers that Find and Of return stay
 * good while the table exists.
 */
#include "Platform/ComponentRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <map>

namespace {
struct Tables {
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::map<std::type_index, ComponentType*> byType;
};
// Built on first use, so registrations made by static initialisers in other source files work in
// whatever order those run.
Tables& TablesInstance() {
    static Tables t;
    return t;
}
} // namespace

void ComponentRegistry::Add(ComponentType type) {
    // Every component has the enabled switch.
    FieldInfo en;
    en.Name = "enabled";
    en.Read = [](void* o, const Json& j, LoadContext& c) {
        static_cast<Component*>(o)->SetEnabled(FieldCodecs::Boolean(j, c));
    };
    en.Write = [](const void* o, SaveContext&) { return Json(static_cast<const Component*>(o)->Enabled()); };
    en.Copy = [](void* d, const void* s, CopyContext&) {
        static_cast<Component*>(d)->SetEnabled(static_cast<const Component*>(s)->Enabled());
    };
    type.Fields.insert(type.Fields.begin(), std::move(en));
    auto& t = TablesInstance();
    auto p = std::make_unique<ComponentType>(std::move(type));
    // The maps borrow the pointer before the vector takes ownership; growing the vector moves the
    // unique_ptr, not the entry. A repeated name points to the newest entry.
    t.byName[p->Name] = p.get();
    t.byType[p->Type] = p.get();
    t.types.push_back(std::move(p));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto& t = TablesInstance();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Of(std::type_index type) {
    auto& t = TablesInstance();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Of(const Component& c) {
    return Of(std::type_index(typeid(c)));
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [n, _] : TablesInstance().byName)
        names.push_back(n);
    return names;
}

std::string ComponentRegistry::NameOf(std::type_index type) {
    if (auto* t = Of(type)) return t->Name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    return name;
}
