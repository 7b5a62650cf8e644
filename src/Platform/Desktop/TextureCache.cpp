/*
 * Makes GL textures on first request and keeps them by name until Clear. Get looks in the map and
 * calls Make on a miss; Make computes a built-in pattern or loads a PNG, and both end in Upload.
 * The map owns the GL ids, so Clear and the destructor need the context to be current. Upload
 * leaves its texture bound, which Make relies on to adjust the filter of a normal map.
 */
#include "Platform/Desktop/TextureCache.h"

#include "Platform/Assets.h"
#include "Platform/Log.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Clear() {
    for (auto& [name, e] : textures)
        gl::DeleteTextures(1, &e.Id);
    textures.clear();
}

void TextureCache::SetTrilinear(bool on) {
    if (on == trilinear) return;
    trilinear = on;
    for (auto& [name, e] : textures) {
        // Make gave these the nearest-level filter, and the setting must not change it.
        if (IsNormalMap(name)) continue;
        gl::BindTexture(GL_TEXTURE_2D, e.Id);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter());
    }
}

GLuint TextureCache::Upload(const unsigned char* rgba, int w, int h, bool repeat) const {
    GLuint id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The minifying filters read mipmap levels, so without these the texture would be incomplete.
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

TextureCache::Entry TextureCache::Make(std::string_view name) {
    std::vector<unsigned char> px;
    auto image = [&](int w, int h, auto&& rgbaAt, bool repeat) {
        px.resize(static_cast<size_t>(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgbaAt(x, y, &px[static_cast<size_t>((y * w + x) * 4)]);
        return Entry{Upload(px.data(), w, h, repeat), w, h};
    };
    // The colour stays white even where alpha is 0, so filtering across an edge blends only the
    // alpha.
    auto grey = [](unsigned char* p, unsigned char v, unsigned char a) {
        p[0] = p[1] = p[2] = v;
        p[3] = a;
    };
    if (name.empty() || name == "white")
        return image(
            1, 1, [&](int, int, unsigned char* p) { grey(p, 255, 255); }, true);
    if (name == "checker")
        return image(
            64, 64,
            [&](int x, int y, unsigned char* p) { grey(p, ((x / 32) ^ (y / 32)) & 1 ? 255 : 214, 255); },
            true);
    if (name == "dash") // along u: half a stripe opaque, half clear, soft ends
        return image(
            64, 8,
            [&](int x, int, unsigned char* p) {
                // Distance from the stripe's middle at a quarter of the width. Pixel 15 is well
                // inside and opaque, pixel 0 gets 0.1875 of full alpha, and pixel 40 is clear.
                float d = std::fabs((x + 0.5f) / 64.0f - 0.25f);
                grey(p, 255, static_cast<unsigned char>(255 * std::clamp((0.25f - d) * 24.0f, 0.0f, 1.0f)));
            },
            true);
    if (name == "circle")
        return image(
            128, 128,
            [&](int x, int y, unsigned char* p) {
                float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
                // Alpha falls from full to none over one pixel, between 62 and 63 pixels from the
                // centre. The outermost pixels stay clear, and clamping keeps the opposite side
                // from bleeding in.
                float edge = std::clamp(63.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                grey(p, 255, static_cast<unsigned char>(255 * edge));
            },
            false);

    std::filesystem::path file = Assets::DataDir() / "textures" / (std::string(name) + ".png");
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1); // OpenGL's first row is the bottom one
    // A name containing ".." is not looked up on disk and ends up white like a missing file. The 4
    // asks for RGBA whatever the file holds, as Upload expects.
    unsigned char* data =
        name.find("..") == std::string_view::npos ? stbi_load(file.string().c_str(), &w, &h, &n, 4) : nullptr;
    if (!data) {
        Log::Warning("Texture '{}' not found ({}); drawn white", name, file.string());
        // A new white texture, which Get stores under the missing name. The warning is therefore
        // not repeated until Clear, and no two entries share an id that Clear would delete twice.
        return Make("white");
    }
    Entry e{Upload(data, w, h, true), w, h};
    stbi_image_free(data);
    if (IsNormalMap(name)) {
        // The relief only shades the light, where a seam between mipmap levels does not show: one
        // level read instead of two halves what the normal map costs a software renderer.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    return e;
}

GLuint TextureCache::Get(std::string_view name) {
    if (auto it = textures.find(name); it != textures.end()) return it->second.Id;
    Entry e = Make(name);
    textures.emplace(std::string(name), e);
    return e.Id;
}

void TextureCache::Size(std::string_view name, int& width, int& height) {
    // Makes sure the entry exists, so the find below cannot miss.
    Get(name);
    const Entry& e = textures.find(name)->second;
    width = e.Width;
    height = e.Height;
}
