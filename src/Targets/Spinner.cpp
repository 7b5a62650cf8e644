/*
 * Turns the object by a step scaled to frame time, and keeps the enabled flag and local rotation
 * found in Awake for Reset to restore.
 */
#include "Targets/Spinner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

KR_COMPONENT(Spinner);

void Spinner::Awake() {
    enabledOnAwake = Enabled();
    startingRotation = transform()->LocalRotation();
}

void Spinner::Update() {
    Transform& t = *transform();
    t.SetLocalRotation(t.LocalRotation() * Rotations::AngleAxis(speed * Time::DeltaTime(), Vectors::Forward));
}

void Spinner::Reset() {
    SetEnabled(enabledOnAwake);
    transform()->SetLocalRotation(startingRotation);
}
