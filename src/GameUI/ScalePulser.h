#pragma once
// Pulses its object's scale between two sizes along a sine, for buttons that want attention.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

class ScalePulser : public Component {
public:
    Vec3 minScale{0.8f, 0.8f, 0.8f};
    Vec3 maxScale{1.2f, 1.2f, 1.2f};
    float speed = 5; // radians of the sine per second: one pulse in 2 pi / speed seconds
    bool animating = true;

    float Phase() const { return phase; }
    void Update() override;
    static void Fields(FieldList<ScalePulser>& f);

private:
    float phase = 0;
};
