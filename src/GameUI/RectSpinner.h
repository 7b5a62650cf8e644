#pragma once
// Turns its screen element clockwise at a steady speed (loading wheels, shining rays).
#include "Platform/Component.h"
#include "Platform/Fields.h"

class RectSpinner : public Component {
public:
    float speed = 2; // radians per second, clockwise

    void Update() override;
    static void Fields(FieldList<RectSpinner>& f) { f.Add("speed", &RectSpinner::speed); }
};
