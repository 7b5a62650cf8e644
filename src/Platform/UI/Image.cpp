/*
 * Registers the image and lists its saved fields; the name lists follow the order of the enums,
 * and FillAmount is saved as written, since Fill does the clamping.
 */
#include "Platform/UI/Image.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(Image);

void Image::Fields(FieldList<Image>& f) {
    BaseFields(f);
    f.Add("Sprite", &Image::Sprite)
        .Enum("Type", &Image::Type, {"Simple", "Filled"})
        .Enum("FillMethod", &Image::Method, {"Horizontal", "Vertical", "Radial360"})
        .Add("FillOrigin", &Image::FillOrigin)
        .Add("FillClockwise", &Image::FillClockwise)
        .Add("FillAmount", &Image::FillAmount)
        .Add("PreserveAspect", &Image::PreserveAspect);
}
