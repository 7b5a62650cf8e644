/*
 * Stores a material's properties as three small name/value lists and converts whole materials to
 * and from JSON. The getters and setters share one linear lookup; a getter that misses returns a
 * default and adds nothing, while a setter that misses appends an entry. Reading builds a new
 * Material through those same setters and hands it over at the end, so a material that other
 * renderers share is not edited by a load. Writing walks the lists and gives the built-in property
 * names their own short keys.
 */
#include "Platform/Render/Material.h"

#include <algorithm>

namespace {
// Returns the first entry with that name, or null. Being a template, it yields a const pointer
// from the const getters and a mutable one from the setters, which write through it.
template <class V> auto* FindIn(V& list, std::string_view name) {
    for (auto& p : list)
        if (p.Name == name) return &p;
    // The cast gives this return the same pointer type as &p above; a bare nullptr would make the
    // deduced return types disagree.
    return static_cast<decltype(&list[0])>(nullptr);
}
// GetTexture returns a reference, so a miss needs a string that outlives the call.
const std::string empty;
} // namespace

bool Material::HasProperty(std::string_view name) const {
    return FindIn(colors, name) || FindIn(floats, name) || FindIn(textures, name);
}

Color Material::GetColor(std::string_view name) const {
    auto* p = FindIn(colors, name);
    return p ? p->Value : Color::White();
}
void Material::SetColor(std::string_view name, const ::Color& c) {
    if (auto* p = FindIn(colors, name))
        p->Value = c;
    else
        colors.push_back({std::string(name), c});
}

float Material::GetFloat(std::string_view name) const {
    auto* p = FindIn(floats, name);
    return p ? p->Value : 0.0f;
}
void Material::SetFloat(std::string_view name, float v) {
    if (auto* p = FindIn(floats, name))
        p->Value = v;
    else
        floats.push_back({std::string(name), v});
}

// Finds or creates the entry, which lets offset, scale and scroll be set before any texture is.
// Such an entry already counts for HasProperty. The reference lasts until the next append to the
// list, so the setters use it at once.
Material::TextureProperty& Material::Texture(std::string_view name) {
    if (auto* p = FindIn(textures, name)) return *p;
    textures.push_back({std::string(name), "", {0, 0}, {1, 1}, {0, 0}});
    return textures.back();
}
// The reference points into the list: copy the string if textures may be added or changed while it
// is held.
const std::string& Material::GetTexture(std::string_view name) const {
    auto* p = FindIn(textures, name);
    return p ? p->Texture : empty;
}
void Material::SetTexture(std::string_view name, std::string texture) {
    Texture(name).Texture = std::move(texture);
}
Vec2 Material::GetTextureOffset(std::string_view name) const {
    auto* p = FindIn(textures, name);
    return p ? p->Offset : Vec2{0, 0};
}
void Material::SetTextureOffset(std::string_view name, const Vec2& offset) {
    Texture(name).Offset = offset;
}
Vec2 Material::GetTextureScale(std::string_view name) const {
    auto* p = FindIn(textures, name);
    return p ? p->Scale : Vec2{1, 1};
}
void Material::SetTextureScale(std::string_view name, const Vec2& scale) {
    Texture(name).Scale = scale;
}

Vec2 Material::GetTextureScroll(std::string_view name) const {
    auto* p = FindIn(textures, name);
    return p ? p->Scroll : Vec2{0, 0};
}
void Material::SetTextureScroll(std::string_view name, const Vec2& perSecond) {
    Texture(name).Scroll = perSecond;
}

// A case-sensitive search anywhere in the name: "Unlit Transparent" matches, "transparent" does
// not.
bool Material::IsTransparent() const {
    return Shader.find("Transparent") != std::string::npos;
}

void FieldCodec<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& v, const Json& j,
                                                 LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) c.Fail("expected a material {\"Shader\": ..., \"Color\": ..., ...}");
    auto m = std::make_shared<Material>();
    // The path is kept because c.Field is extended for each key, as in
    // "Material.Colors._TintColor", and has to be put back for the caller.
    std::string field = c.Field;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        c.Field = field + "." + key;
        if (key == "Name") {
            m->Name = FieldCodecs::Text(*it, c);
        } else if (key == "Shader") {
            m->Shader = FieldCodecs::Text(*it, c);
        } else if (key == "Color") {
            Color col;
            FieldCodec<Color>::Read(col, *it, c);
            m->SetColor(col);
        } else if (key == "Texture") {
            m->SetMainTexture(FieldCodecs::Text(*it, c));
        } else if (key == "NormalMap") {
            m->SetNormalMap(FieldCodecs::Text(*it, c));
        } else if (key == "TextureOffset" || key == "TextureScale" || key == "TextureScroll") {
            Vec2 v2;
            // Two floats are filled starting at x, which relies on y following x directly in Vec2.
            FieldCodecs::Floats(*it, c, &v2.x, 2, "[x, y]");
            if (key == "TextureOffset")
                m->SetTextureOffset("_MainTex", v2);
            else if (key == "TextureScale")
                m->SetTextureScale("_MainTex", v2);
            else
                m->SetTextureScroll("_MainTex", v2);
        } else if (key == "Colors" || key == "Floats") {
            if (!it->is_object()) c.Fail("expected an object of property names");
            for (auto p = it->begin(); p != it->end(); ++p) {
                c.Field = field + "." + key + "." + p.key();
                if (key == "Colors") {
                    Color col;
                    FieldCodec<Color>::Read(col, *p, c);
                    // "_Color" in here sets the same property as the top-level "Color" key, so if
                    // both are given the one read later wins.
                    m->SetColor(p.key(), col);
                } else {
                    m->SetFloat(p.key(), FieldCodecs::Number(*p, c));
                }
            }
        } else {
            c.Fail("a material has Name, Shader, Color, Texture, TextureOffset, TextureScale, TextureScroll, "
                   "NormalMap, Colors and Floats");
        }
    }
    c.Field = field;
    // The caller's pointer changes only now, so others holding the previous material keep it as it
    // was.
    v = std::move(m);
}

Json FieldCodec<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& v, SaveContext& ctx) {
    if (!v) return nullptr;
    Json j = Json::object();
    if (!v->Name.empty()) j["Name"] = v->Name;
    j["Shader"] = v->Shader;
    // Gathered separately so that the "Colors" and "Floats" keys are left out when they would be
    // empty.
    Json colors = Json::object(), floats = Json::object();
    for (auto& p : v->Colors()) {
        if (p.Name == "_Color")
            j["Color"] = FieldCodec<Color>::Write(p.Value, ctx);
        else
            colors[p.Name] = FieldCodec<Color>::Write(p.Value, ctx);
    }
    for (auto& p : v->Textures()) {
        // Only the main texture and the normal map have a place in files.
        if (p.Name == "_BumpMap" && !p.Texture.empty()) j["NormalMap"] = p.Texture;
        if (p.Name != "_MainTex") continue;
        if (!p.Texture.empty()) j["Texture"] = p.Texture;
        // Offset and scale are written whenever a main texture entry exists, even at their
        // defaults; scroll is written only when it is not zero, since reading without it gives (0,
        // 0) anyway.
        j["TextureOffset"] = Json::array({p.Offset.x, p.Offset.y});
        j["TextureScale"] = Json::array({p.Scale.x, p.Scale.y});
        if (p.Scroll != Vec2{0, 0}) j["TextureScroll"] = Json::array({p.Scroll.x, p.Scroll.y});
    }
    for (auto& p : v->Floats())
        floats[p.Name] = p.Value;
    if (!colors.empty()) j["Colors"] = colors;
    if (!floats.empty()) j["Floats"] = floats;
    return j;
}
