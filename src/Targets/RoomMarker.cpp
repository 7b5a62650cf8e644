/*
 * Switches off the mesh renderers under its object on waking; the object stays active as a
 * position.
 */
#include "Targets/RoomMarker.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Render/MeshRenderer.h"

KR_COMPONENT(RoomMarker);

void RoomMarker::Awake() {
    std::vector<MeshRenderer*> renderers;
    gameObject()->GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers)
        r->SetEnabled(false);
}
