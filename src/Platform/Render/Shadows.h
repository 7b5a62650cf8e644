#pragma once
// Renderer-wide shadow settings the game changes at run time (the shop ramps the distance).
enum class ShadowResolution { Low, Medium, High, VeryHigh };

class Shadows {
public:
    // Shadows are drawn up to this distance from the main camera.
    static float Distance();
    static void SetDistance(float distance); // clamped to >= 0
    static ShadowResolution Resolution();
    static void SetResolution(ShadowResolution resolution);
    // Shadow map size in texels: 512, 1024, 2048 or 4096.
    static int ResolutionPixels();
};
