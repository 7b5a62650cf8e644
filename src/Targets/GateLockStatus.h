#pragma once
// What the progression map's generator needs of a gate: its lock icon and the star count label.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TextMesh.h"

class GateLockStatus : public Component {
public:
    Handle<Renderer> iconRenderer;
    Handle<TextMesh> starLabel;

    static void Fields(FieldList<GateLockStatus>& f) {
        f.Add("iconRenderer", &GateLockStatus::iconRenderer).Add("starLabel", &GateLockStatus::starLabel);
    }
};
