/*
 * Answers a component's questions about its place and name by asking the owning object, and
 * reaches the engine through the owner's scene to run routines. Except for the enabled switch, the
 * active test and the type name, these calls use the owner pointer unchecked, so the component
 * must already be attached.
 */
#include "Platform/Component.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"

Component::~Component() = default;

Transform* Component::transform() const {
    return &owner->transform();
}
Scene* Component::GetScene() const {
    return owner->GetScene();
}
const std::string& Component::Name() const {
    return owner->Name();
}

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    // With no owner or an inactive one, only the flag changes and the scene is not told.
    if (!owner || !owner->ActiveInHierarchy()) return;
    if (on)
        GetScene()->Activate(this);
    else
        GetScene()->Deactivate(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled && owner && owner->ActiveInHierarchy() && IsAlive();
}

std::string Component::TypeName() const {
    return ComponentRegistry::NameOf(std::type_index(typeid(*this)));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* e = GetScene()->GetEngine();
    if (!e) return {};
    // Refusing gives the caller an empty handle, the same result as having no engine.
    if (!owner->ActiveInHierarchy() || !IsAlive()) {
        Log::Warning("{} on '{}' cannot start a routine while inactive", TypeName(), Name());
        return {};
    }
    return e->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (Engine* e = GetScene()->GetEngine()) e->Routines().Stop(handle);
    // The caller's handle is emptied even when there is no engine to stop the routine.
    handle.Clear();
}

void Component::StopAllRoutines() {
    if (Engine* e = GetScene()->GetEngine()) e->Routines().StopAll(this);
}
