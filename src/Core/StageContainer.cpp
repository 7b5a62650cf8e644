/*
 * Registers the component and names its two fields for the platform's field list.
 */
#include "Core/StageContainer.h"

#include "Platform/ComponentRegistry.h"
#include "Targets/PositionSlider.h"

KR_COMPONENT(StageContainer);

void StageContainer::Fields(FieldList<StageContainer>& f) {
    f.Add("gates", &StageContainer::gates).Add("roomOrigin", &StageContainer::roomOrigin);
}
