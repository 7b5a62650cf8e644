#pragma once
// The stage slots of a campaign scene, in stage order.
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <vector>

class StageContainer;

class ContainerCollection : public Component {
public:
    std::vector<Handle<StageContainer>> containers;

    static void Fields(FieldList<ContainerCollection>& f);
};
