#include "Targets/AutoDespawner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Targets/RBIndex.h"

KR_COMPONENT(AutoDespawner);

void AutoDespawner::Awake() {
    body = GetComponent<Rigidbody>();
    madeTotal = totalTimeRemaining;
    madeSleep = sleepTimeRemaining;
}

void AutoDespawner::OnReuse() {
    recycler.Reset();
    waitsForOwner = armed = false;
    madeTotal = 5;
    madeSleep = 1;
    body = nullptr;
}

void AutoDespawner::OnDestroy() {
    // A loose piece destroyed by someone else: its model cannot be made whole again.
    if (RBIndex* model = recycler.Get(); armed && model) model->PieceLost();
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
        if (RBIndex* model = recycler.Get()) {
            model->PieceDone(*this);
            return;
        }
        GetScene()->Destroy(gameObject());
    }
}
