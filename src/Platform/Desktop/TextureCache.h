#pragma once
// Textures by name, for materials and UI images: data/textures/NAME.png, or one of the built-ins
// "white", "checker", "dash" (a dashed stripe for path lines) and "circle" (a soft-edged disc).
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

private:
    struct Entry {
        GLuint Id = 0;
        int Width = 0, Height = 0;
    };
    Entry Make(std::string_view name);
    static GLuint Upload(const unsigned char* rgba, int w, int h, bool repeat);
    std::map<std::string, Entry, std::less<>> textures;
};
