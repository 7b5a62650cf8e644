#include "Targets/AutoDespawner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

KR_COMPONENT(AutoDespawner);

void AutoDespawner::Awake() {
    body = GetComponent<Rigidbody>();
}

void AutoDespawner::Start() {
    if (waitsForOwner) SetEnabled(false);
}

void AutoDespawner::Update() {
    const float dt = Time::DeltaTime();
    if (body && body->IsAlive() && body->IsSleeping()) sleepTimeRemaining -= dt;
    totalTimeRemaining -= dt;
    if (totalTimeRemaining < 0 || sleepTimeRemaining < 0) {
        SetEnabled(false); // once is enough; the object reads as dead from here on
        GetScene()->Destroy(gameObject());
    }
}
