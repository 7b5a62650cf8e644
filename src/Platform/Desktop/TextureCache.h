#pragma once
// Textures by name, for materials and UI images: data/textures/NAME.png, or one of the built-ins
// "white", "checker", "dash" (a dashed stripe for path lines) and "circle" (a soft-edged disc).
// Normal maps are named NAME-normal.
// An unknown name is reported once and drawn white.
#include "Platform/Desktop/GL.h"

#include <map>
#include <string>
#include <string_view>

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    GLuint Get(std::string_view name); // "" is white
    void Size(std::string_view name, int& width, int& height);
    void Clear();
    // Blend two mipmap levels (the default), or sample the nearest level: cheaper, with a seam
    // where the level changes on far surfaces. Applies to the cached textures and later ones.
    void SetTrilinear(bool on);

private:
    struct Entry {
        GLuint Id = 0;
        int Width = 0, Height = 0;
    };
    Entry Make(std::string_view name);
    GLuint Upload(const unsigned char* rgba, int w, int h, bool repeat) const;
    GLint MinFilter() const { return trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST; }
    // Normal maps (NAME-normal) always read the nearest mipmap level.
    static bool IsNormalMap(std::string_view name) { return name.ends_with("-normal"); }
    std::map<std::string, Entry, std::less<>> textures;
    bool trilinear = true;
};
