/*
 * Registers the component and binds its slot list to the scene field "containers".
 */
#include "Core/ContainerCollection.h"

#include "Core/StageContainer.h"
#include "Platform/ComponentRegistry.h"

KR_COMPONENT(ContainerCollection);

void ContainerCollection::Fields(FieldList<ContainerCollection>& f) {
    f.Add("containers", &ContainerCollection::containers);
}
