/*
 * Keeps one framebuffer with an RGBA8 colour texture and a 24-bit depth renderbuffer, and gets its
 * picture out by blit or as bytes. Resize has to come first, since it creates the GL objects that
 * binding, blitting and reading use. All of it needs a current GL context, the destructor
 * included.
 */
#include "Platform/Desktop/RenderTarget.h"

#include <cstring>

RenderTarget::~RenderTarget() {
    Release();
}

void RenderTarget::Release() {
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (color) gl::DeleteTextures(1, &color);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
    // Zeroed ids keep a second Release from deleting again, and make the next Resize build anew.
    fbo = color = depth = 0;
    width = height = 0;
}

bool RenderTarget::Resize(int w, int h) {
    if (w == width && h == height && fbo) return true;
    Release();
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::GenTextures(1, &color);
    gl::BindTexture(GL_TEXTURE_2D, color);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, while GL's default minifying filter expects mipmaps; without
    // this it could not be sampled.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    gl::GenRenderbuffers(1, &depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    width = w;
    height = h;
    return ok;
}

void RenderTarget::BlitTo(GLuint framebuffer, int w, int h) const {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Nearest filtering picks single pixels when w and h differ from the picture's size.
    // Framebuffer 0 is left bound afterwards.
    gl::BlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTarget::ReadPixels(std::vector<unsigned char>& rgba) const {
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> raw(row * static_cast<size_t>(height));
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    for (int y = 0; y < height; ++y) // OpenGL's first row is the bottom one
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row],
                    row);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
}
