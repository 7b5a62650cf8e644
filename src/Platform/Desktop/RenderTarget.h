#pragma once
// The offscreen picture each frame is drawn into before it goes to the window. It keeps the last
// frame readable for screenshots, also when the window is hidden or covered.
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
    void BlitToWindow(int windowWidth, int windowHeight) const;
    // Top row first, 4 bytes a pixel, alpha forced opaque.
    void ReadPixels(std::vector<unsigned char>& rgba) const;
    int Width() const { return width; }
    int Height() const { return height; }

private:
    void Release();
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};
