/*
 * Keeps three settings for the whole program and derives from them what a renderer asks for: the
 * quality level scales the shadow map and switches soft edges, redraw interval and texture
 * options.
 */
#include "Platform/Render/Shadows.h"

#include <algorithm>

namespace {
float distance = 40.0f;
ShadowResolution resolution = ShadowResolution::Medium;
GraphicsQuality quality = GraphicsQuality::Medium;
} // namespace

float Shadows::Distance() {
    return distance;
}
void Shadows::SetDistance(float d) {
    // With 0 as the first argument, std::max turns a NaN into 0 as well.
    distance = std::max(0.0f, d);
}
ShadowResolution Shadows::Resolution() {
    return resolution;
}
void Shadows::SetResolution(ShadowResolution r) {
    resolution = r;
}
int Shadows::ResolutionPixels() {
    return 512 << static_cast<int>(resolution);
}

GraphicsQuality Shadows::Quality() {
    return quality;
}
void Shadows::SetQuality(GraphicsQuality q) {
    quality = std::clamp(q, GraphicsQuality::Low, GraphicsQuality::High);
}
// Medium resolution asks for 512 << 1 = 1024, so Low draws 512 and High 2048; VeryHigh already
// asks for 4096, which High keeps.
int Shadows::MapPixels() {
    const int asked = ResolutionPixels();
    switch (quality) {
    case GraphicsQuality::Low:
        return std::max(256, asked / 2);
    case GraphicsQuality::High:
        return std::min(4096, asked * 2);
    default:
        return asked;
    }
}
bool Shadows::SoftEdges() {
    return quality == GraphicsQuality::High;
}
int Shadows::MapRedrawInterval() {
    return quality == GraphicsQuality::Low ? 2 : 1;
}
bool Shadows::TrilinearTextures() {
    return quality != GraphicsQuality::Low;
}

bool Shadows::NormalMaps() {
    return quality != GraphicsQuality::Low;
}
