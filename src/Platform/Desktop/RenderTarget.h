#pragma once
// An offscreen picture: screenshots are drawn into it (readable also when the window is hidden or
// covered), and so are all frames when the window has no depth buffer, then copied there; a still
// scene's 3D picture is kept in one and copied under each new UI.
#include "Platform/Desktop/GL.h"

#include <vector>

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool Resize(int width, int height); // no-op at the same size; false if the driver refuses
    void Bind() const { gl::BindFramebuffer(GL_FRAMEBUFFER, fbo); }
    void BlitToWindow(int windowWidth, int windowHeight) const { BlitTo(0, windowWidth, windowHeight); }
    void BlitTo(GLuint framebuffer, int width, int height) const; // the colour only
    GLuint Framebuffer() const { return fbo; }
    // Top row first, 4 bytes a pixel, alpha forced opaque.
    void ReadPixels(std::vector<unsigned char>& rgba) const;
    GLuint ColorTexture() const { return color; } // to draw the picture into another one
    int Width() const { return width; }
    int Height() const { return height; }

private:
    void Release();
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};
