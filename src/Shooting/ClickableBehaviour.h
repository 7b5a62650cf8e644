#pragma once
// Base of scene objects that react to a tap; the camera dragger calls OnClick on the object under
// the finger.
#include "Platform/Component.h"

class ClickableBehaviour : public Component {
public:
    virtual void OnClick() = 0;
};
