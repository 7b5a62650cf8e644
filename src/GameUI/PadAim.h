#pragma once
// A game controller aims as a finger does: a stick pushed out of its centre presses a pointer of its
// own in the middle of the screen and drags it while held (the stick's push is the drag's speed), A
// lets go (the kick), B lets go over the cancel zone at the bottom of the screen. The press, drag and
// release go through the input's pointer routing, the same road as a mouse.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <cstdint>

class PadAim : public Component {
public:
    static constexpr int PointerId = 9; // clear of the mouse (0) and the fingers (0, 1, ...)
    // How fast a full push drags, in screen heights per second.
    float dragSpeed = 0.5f;

    // A drag of the controller is held now, or A or B let one go this frame: either way A and B
    // are the aim's, not the panels'.
    bool OwnsButtons() const;

    static void Fields(FieldList<PadAim>& f);
    void Update() override;

private:
    bool Aiming() const;
    void LetGo(Vec2 where, int key);

    Vec2 at{0, 0};
    uint64_t letGoFrame = 0;
};
