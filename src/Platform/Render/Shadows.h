#pragma once
// Renderer-wide shadow settings the game changes at run time (the shop ramps the distance).
enum class ShadowResolution { Low, Medium, High, VeryHigh };
// The player's graphics quality: the size of the shadow map drawn for the resolution the game asks
// for, how often a moving scene redraws it, whether shadow edges are soft (nine samples a pixel,
// which doubles the cost of a frame on a software renderer), how textures are filtered and whether
// normal maps are drawn.
enum class GraphicsQuality { Low = 0, Medium = 1, High = 2 };

class Shadows {
public:
    // Shadows are drawn up to this distance from the main camera.
    static float Distance();
    static void SetDistance(float distance); // clamped to >= 0
    static ShadowResolution Resolution();
    static void SetResolution(ShadowResolution resolution);
    // Shadow map size in texels: 512, 1024, 2048 or 4096.
    static int ResolutionPixels();

    static GraphicsQuality Quality();
    static void SetQuality(GraphicsQuality quality);
    // The shadow map drawn: ResolutionPixels() halved at Low quality, doubled at High (256 to 4096).
    static int MapPixels();
    // Soft edges only at High quality; below it a light that asks for soft shadows gets hard ones.
    static bool SoftEdges();
    // Frames a drawn shadow map may be shown while its casters move: 2 at Low quality (moving
    // shadows follow every other frame), else 1. A map whose casters and view did not change is
    // never drawn again.
    static int MapRedrawInterval();
    // Textures blend two mipmap levels, except at Low quality (the nearest level).
    static bool TrilinearTextures();
    // Materials' normal maps are drawn at Medium and High quality; Low draws the flat surface.
    static bool NormalMaps();
};
