#pragma once
// Editor fields: every component (and every record inside one) declares its fields once, in a
// static Fields(FieldList<T>&). The scene loader, the scene writer, Instantiate and the debug view all
// read that one table.
//
//   struct Spinner : Component {
//       float Speed = 90;
//       Handle<GameObject> Pivot;
//       static void Fields(FieldList<Spinner>& f) { f.Add("Speed", &Spinner::Speed).Add("Pivot",
//       &Spinner::Pivot); }
//   };
#include "Platform/Math.h"
#include "Platform/Object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

using Json = nlohmann::ordered_json;

class GameObject;
class Component;
class Scene;

// A scene or template file that cannot be used: the message names the file, object and field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a field reader needs while a file is being loaded.
struct LoadContext {
    std::string File;
    std::string ObjectPath;
    std::string Field;
    // Reference fixups run once every object of the file exists.
    std::vector<std::function<void()>> Fixups;
    // Resolves "A/B/C" inside the file being loaded; null if missing.
    std::function<GameObject*(std::string_view)> FindObject;

    [[noreturn]] void Fail(std::string_view what) const;
};

struct SaveContext {
    std::function<std::string(const GameObject*)> PathOf;
};

// Instantiate: pointers into the copied tree are redirected to the copies.
struct CopyContext {
    std::unordered_map<const Object*, Object*> Map;
    template <class T> T* Remap(T* p) const {
        if (!p) return nullptr;
        auto it = Map.find(static_cast<const Object*>(p));
        return it == Map.end() ? p : static_cast<T*>(it->second);
    }
};

// Resolves a "@name" reference to the root of a template under data/templates/.
GameObject* LoadTemplateRoot(std::string_view name); // throws SceneError
// Finds the component of a class on a resolved reference target.
struct ComponentFinder {
    static Component* FirstOfType(GameObject* o, bool (*isType)(const Component*));
};

template <class T, class = void> struct FieldCodec; // specialised per value type below

// Records with their own field table.
template <class T>
concept HasFields = requires(T t) {
    T::Fields;
};

template <class T> class FieldList;

struct FieldInfo {
    std::string Name;
    std::function<void(void*, const Json&, LoadContext&)> Read;
    std::function<Json(const void*, SaveContext&)> Write;
    std::function<void(void*, const void*, CopyContext&)> Copy;
};

template <class T> class FieldList {
public:
    template <class M, class C> FieldList& Add(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo fi;
        fi.Name = std::move(name);
        fi.Read = [member](void* obj, const Json& j, LoadContext& ctx) {
            FieldCodec<M>::Read(static_cast<C*>(static_cast<T*>(obj))->*member, j, ctx);
        };
        fi.Write = [member](const void* obj, SaveContext& ctx) {
            return FieldCodec<M>::Write(static_cast<const C*>(static_cast<const T*>(obj))->*member, ctx);
        };
        fi.Copy = [member](void* dst, const void* src, CopyContext& ctx) {
            FieldCodec<M>::Copy(static_cast<C*>(static_cast<T*>(dst))->*member,
                                static_cast<const C*>(static_cast<const T*>(src))->*member, ctx);
        };
        fields.push_back(std::move(fi));
        return *this;
    }

    // An enumeration written by name ("Survival") or number.
    template <class E, class C>
    FieldList& Enum(std::string name, E C::*member, std::vector<std::string> names) {
        static_assert(std::is_enum_v<E>);
        FieldInfo fi;
        fi.Name = std::move(name);
        fi.Read = [member, names](void* obj, const Json& j, LoadContext& ctx) {
            E& v = static_cast<C*>(static_cast<T*>(obj))->*member;
            if (j.is_number_integer()) {
                // Only the listed values: anything else would index past the names later.
                const bool listed =
                    j.is_number_unsigned()
                        ? j.get<std::uint64_t>() < names.size()
                        : j.get<std::int64_t>() >= 0 &&
                              static_cast<std::uint64_t>(j.get<std::int64_t>()) < names.size();
                if (!listed)
                    ctx.Fail("expected a value 0.." + std::to_string(names.size() - 1) + " or a name");
                v = static_cast<E>(j.get<std::int64_t>());
                return;
            }
            if (j.is_string())
                for (size_t i = 0; i < names.size(); ++i)
                    if (names[i] == j.get<std::string>()) {
                        v = static_cast<E>(i);
                        return;
                    }
            std::string all;
            for (auto& n : names)
                all += (all.empty() ? "" : ", ") + n;
            ctx.Fail("expected one of " + all);
        };
        fi.Write = [member, names](const void* obj, SaveContext&) {
            int i = static_cast<int>(static_cast<const C*>(static_cast<const T*>(obj))->*member);
            return i >= 0 && i < static_cast<int>(names.size()) ? Json(names[i]) : Json(i);
        };
        fi.Copy = [member](void* dst, const void* src, CopyContext&) {
            static_cast<C*>(static_cast<T*>(dst))->*member =
                static_cast<const C*>(static_cast<const T*>(src))->*member;
        };
        fields.push_back(std::move(fi));
        return *this;
    }

    std::vector<FieldInfo>& Infos() { return fields; }

private:
    std::vector<FieldInfo> fields;
};

// Reads every member of `j` into `obj` through the table; unknown members are errors (typos).
void ReadFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, LoadContext& ctx,
                std::string_view what);
Json WriteFields(const std::vector<FieldInfo>& fields, const void* obj, SaveContext& ctx);
void CopyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src, CopyContext& ctx);

template <class T> const std::vector<FieldInfo>& RecordFields() {
    static const std::vector<FieldInfo> table = [] {
        FieldList<T> f;
        T::Fields(f);
        return std::move(f.Infos());
    }();
    return table;
}

// ---- codecs of the plain value types ----
namespace FieldCodecs {
float Number(const Json& j, LoadContext& ctx);
int Integer(const Json& j, LoadContext& ctx);
bool Boolean(const Json& j, LoadContext& ctx);
std::string Text(const Json& j, LoadContext& ctx);
void Floats(const Json& j, LoadContext& ctx, float* out, int n, const char* what);
} // namespace FieldCodecs

template <class T> struct PlainCopy {
    static void Copy(T& d, const T& s, CopyContext&) { d = s; }
};

template <> struct FieldCodec<float> : PlainCopy<float> {
    static void Read(float& v, const Json& j, LoadContext& c) { v = FieldCodecs::Number(j, c); }
    static Json Write(const float& v, SaveContext&) { return v; }
};
template <> struct FieldCodec<double> : PlainCopy<double> {
    static void Read(double& v, const Json& j, LoadContext& c) { v = FieldCodecs::Number(j, c); }
    static Json Write(const double& v, SaveContext&) { return v; }
};
template <> struct FieldCodec<int> : PlainCopy<int> {
    static void Read(int& v, const Json& j, LoadContext& c) { v = FieldCodecs::Integer(j, c); }
    static Json Write(const int& v, SaveContext&) { return v; }
};
template <> struct FieldCodec<bool> : PlainCopy<bool> {
    static void Read(bool& v, const Json& j, LoadContext& c) { v = FieldCodecs::Boolean(j, c); }
    static Json Write(const bool& v, SaveContext&) { return v; }
};
template <> struct FieldCodec<std::string> : PlainCopy<std::string> {
    static void Read(std::string& v, const Json& j, LoadContext& c) { v = FieldCodecs::Text(j, c); }
    static Json Write(const std::string& v, SaveContext&) { return v; }
};
template <> struct FieldCodec<Vec2> : PlainCopy<Vec2> {
    static void Read(Vec2& v, const Json& j, LoadContext& c) { FieldCodecs::Floats(j, c, &v.x, 2, "[x, y]"); }
    static Json Write(const Vec2& v, SaveContext&) { return Json::array({v.x, v.y}); }
};
template <> struct FieldCodec<Vec3> : PlainCopy<Vec3> {
    static void Read(Vec3& v, const Json& j, LoadContext& c) {
        FieldCodecs::Floats(j, c, &v.x, 3, "[x, y, z]");
    }
    static Json Write(const Vec3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <> struct FieldCodec<Vec4> : PlainCopy<Vec4> {
    static void Read(Vec4& v, const Json& j, LoadContext& c) {
        FieldCodecs::Floats(j, c, &v.x, 4, "[x, y, z, w]");
    }
    static Json Write(const Vec4& v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quat> : PlainCopy<Quat> {
    static void Read(Quat& v, const Json& j, LoadContext& c);
    static Json Write(const Quat& v, SaveContext&);
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <> struct FieldCodec<Color> : PlainCopy<Color> {
    static void Read(Color& v, const Json& j, LoadContext& c);
    static Json Write(const Color& v, SaveContext&);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static void Read(E& v, const Json& j, LoadContext& c) { v = static_cast<E>(FieldCodecs::Integer(j, c)); }
    static Json Write(const E& v, SaveContext&) { return static_cast<int>(v); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& v, const Json& j, LoadContext& c) {
        if (!j.is_array()) c.Fail("expected a list");
        v.clear();
        v.resize(j.size());
        std::string field = c.Field;
        for (size_t i = 0; i < j.size(); ++i) {
            c.Field = field + "[" + std::to_string(i) + "]";
            FieldCodec<T>::Read(v[i], j[i], c);
        }
        c.Field = field;
    }
    static Json Write(const std::vector<T>& v, SaveContext& c) {
        Json a = Json::array();
        for (auto& e : v)
            a.push_back(FieldCodec<T>::Write(e, c));
        return a;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& c) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            FieldCodec<T>::Copy(d[i], s[i], c);
    }
};

// Records such as a ball definition: a JSON object read through the record's own table.
template <HasFields T> struct FieldCodec<T> {
    static void Read(T& v, const Json& j, LoadContext& c) {
        if (!j.is_object()) c.Fail("expected an object");
        std::string field = c.Field;
        ReadFields(RecordFields<T>(), &v, j, c, field);
        c.Field = field;
    }
    static Json Write(const T& v, SaveContext& c) { return WriteFields(RecordFields<T>(), &v, c); }
    static void Copy(T& d, const T& s, CopyContext& c) { CopyFields(RecordFields<T>(), &d, &s, c); }
};

// References to scene objects: "Path/To/Object" inside the same file, "@template" for a template,
// null for none. A component reference takes the first component of that class on the object.
template <class T> struct FieldCodec<Handle<T>> {
    static void Read(Handle<T>& v, const Json& j, LoadContext& c);
    static Json Write(const Handle<T>& v, SaveContext& c);
    static void Copy(Handle<T>& d, const Handle<T>& s, CopyContext& c) { d.Reset(c.Remap(s.Raw())); }
};
