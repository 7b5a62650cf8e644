#pragma once
// How a renderer colours its surface: a shader by name and properties by name (colours, floats,
// textures with offset and scale). Renderers share a material until one asks for its own copy.
//
// Properties the renderers read: "_Color" (main colour), "_TintColor" (multiplied on top, used by
// lines and trails), "_MainTex" (main texture, with its offset, scale and scroll), "_BumpMap" (a
// normal map on the main texture's coordinates, drawn at medium and high quality).
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Material {
public:
    std::string Name;
    // "Lit" (diffuse with the sun and shadows) or "Unlit"; names containing "Transparent" blend.
    std::string Shader = "Lit";

    Material() = default;
    explicit Material(std::string shader) : Shader(std::move(shader)) {}

    ::Color Color() const { return GetColor("_Color"); }
    void SetColor(const ::Color& c) { SetColor("_Color", c); }
    const std::string& MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::string texture) { SetTexture("_MainTex", std::move(texture)); }
    const std::string& NormalMap() const { return GetTexture("_BumpMap"); }
    void SetNormalMap(std::string texture) { SetTexture("_BumpMap", std::move(texture)); }

    bool HasProperty(std::string_view name) const;
    ::Color GetColor(std::string_view name) const; // white when unset
    void SetColor(std::string_view name, const ::Color& c);
    float GetFloat(std::string_view name) const; // 0 when unset
    void SetFloat(std::string_view name, float v);
    const std::string& GetTexture(std::string_view name) const; // "" when unset
    void SetTexture(std::string_view name, std::string texture);
    Vec2 GetTextureOffset(std::string_view name) const; // (0, 0) when unset
    void SetTextureOffset(std::string_view name, const Vec2& offset);
    Vec2 GetTextureScale(std::string_view name) const; // (1, 1) when unset
    void SetTextureScale(std::string_view name, const Vec2& scale);
    // How fast the texture slides across the surface, in texture widths a second of game time
    // (water); (0, 0) when unset. Drawn only: nothing that plays reads it.
    Vec2 GetTextureScroll(std::string_view name) const;
    void SetTextureScroll(std::string_view name, const Vec2& perSecond);

    bool IsTransparent() const;
    // Room for n more colour and float properties than it has.
    void ReserveProperties(size_t n) {
        colors.reserve(colors.size() + n);
        floats.reserve(floats.size() + n);
    }

    struct ColorProperty {
        std::string Name;
        ::Color Value;
    };
    struct FloatProperty {
        std::string Name;
        float Value;
    };
    struct TextureProperty {
        std::string Name;
        std::string Texture;
        Vec2 Offset{0, 0};
        Vec2 Scale{1, 1};
        Vec2 Scroll{0, 0};
    };
    const std::vector<ColorProperty>& Colors() const { return colors; }
    const std::vector<FloatProperty>& Floats() const { return floats; }
    const std::vector<TextureProperty>& Textures() const { return textures; }

private:
    TextureProperty& Texture(std::string_view name);
    std::vector<ColorProperty> colors;
    std::vector<FloatProperty> floats;
    std::vector<TextureProperty> textures;
};

// In scene files a material is an object:
//   {"Shader": "Lit", "Color": "#c04020", "Texture": "checker", "TextureScale": [4, 4],
//    "TextureOffset": [0, 0], "TextureScroll": [0.02, 0], "NormalMap": "brick-normal",
//    "Colors": {"_TintColor": [1, 1, 1, 0.5]}, "Floats": {"_Glossiness": 0.2}}
// Copies of an object share its material, as the original did.
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static void Read(std::shared_ptr<Material>& v, const Json& j, LoadContext& c);
    static Json Write(const std::shared_ptr<Material>& v, SaveContext& c);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, CopyContext&) {
        d = s;
    }
};
