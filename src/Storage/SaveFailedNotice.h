#pragma once
// The red line at the top of the screen while player-data saves fail; it goes when one succeeds.
#include "Platform/Component.h"

class Text;

class SaveFailedNotice : public Component {
public:
    void Awake() override;
    void Update() override;

private:
    Text* label = nullptr;
};
