#pragma once
// A coloured rectangle, optionally textured with a sprite (data/textures/NAME.png, or a built-in:
// "white", "circle", "checker", "dash"), optionally filled only in part: a bar (horizontal or
// vertical) or a clock (radial) showing FillAmount of the whole.
#include "Platform/UI/Graphic.h"

#include <string>

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string Sprite;
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Horizontal;
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial: 0 bottom, 1 right, 2 top, 3 left.
    int FillOrigin = 0;
    bool FillClockwise = true; // radial only
    float FillAmount = 1.0f;
    bool PreserveAspect = false; // keep the sprite's proportions inside the rectangle

    // FillAmount clamped to 0..1; always 1 for a simple image.
    float Fill() const { return Type == ImageType::Filled ? Mathf::Clamp01(FillAmount) : 1.0f; }

    static void Fields(FieldList<Image>& f);
};
