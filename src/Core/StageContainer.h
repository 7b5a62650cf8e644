#pragma once
// One stage slot of a campaign scene: where its room is placed and the gates that close it off.
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <vector>

class PositionSlider;

class StageContainer : public Component {
public:
    std::vector<Handle<PositionSlider>> gates;
    Handle<GameObject> roomOrigin;

    static void Fields(FieldList<StageContainer>& f);
};
