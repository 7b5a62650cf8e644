#pragma once
// A fingerprint of everything the 3D pass draws from: the size of the picture, the graphics quality,
// every enabled camera and the main light, and each drawn renderer's place, mesh, material values,
// pose, points, text and particles. Two frames with the same fingerprint draw the same 3D picture,
// so a still scene can show the picture it already has instead of drawing it again (on a software
// renderer that is most of a frame). A renderer of a kind it does not know changes it every frame.
//
// A figure that only idles (its animator keeps a still shadow pose while it breathes) is kept apart:
// its drawn pose goes into `Idle`, and IdleArea gives the screen rectangle such figures cover, so a
// room where nothing but a breathing figure moves redraws only that rectangle.
#include <cstdint>

struct PixelRect {
    int X = 0, Y = 0, Width = 0, Height = 0; // from the bottom left, in drawable pixels
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const PixelRect&) const = default;
};
// The smallest rectangle holding both, clipped to a picture of width x height.
PixelRect Union(const PixelRect& a, const PixelRect& b, int width, int height);

struct SceneFingerprint {
    uint64_t Scene = 0; // all but the idle figures' drawn poses
    uint64_t Idle = 0;  // those poses
};
SceneFingerprint SceneSignature(int width, int height);
// Where the idle figures stand on screen in their present poses, in every camera that draws them;
// empty without any.
PixelRect IdleArea(int width, int height);

// The same for the screen UI as ImGui is about to draw it: its vertices, indices, clip rectangles and
// textures. Null (no UI drawn) has a fingerprint of its own.
struct ImDrawData;
uint64_t DrawDataSignature(const ImDrawData* drawData);
