#pragma once
// Throws the pieces below it into the air once, at its first frame: each body gets `speed` along
// its object's up direction, a random sideways `spread` and a random tumble. The pieces carry their
// own AutoDespawner. The celebration after a perfect stage is a template of these.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class ConfettiBurst : public Component {
public:
    // --- configuration ---
    float speed = 7;
    float spread = 2;
    float spin = 12; // radians per second at most, each axis (within the body's own spin cap)

    static void Fields(FieldList<ConfettiBurst>& f) {
        f.Add("speed", &ConfettiBurst::speed)
            .Add("spread", &ConfettiBurst::spread)
            .Add("spin", &ConfettiBurst::spin);
    }

    void Start() override;
};
