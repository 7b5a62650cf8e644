#pragma once
// One star of the heads-up display's star row: its filled image shows how far the star is earned.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Image.h"

class StarController : public Component {
public:
    float FillAmount = 0; // 0 to 1
    Handle<Image> Foreground;

    void Update() override;
    static void Fields(FieldList<StarController>& f);
};
