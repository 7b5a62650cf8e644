#pragma once
// Removes its object after a total time, or sooner once the object's body has rested for a while.
// Owners enable it when the countdown should start (pieces of a broken target, a target left
// standing).
#include "Platform/Component.h"
#include "Platform/Fields.h"

class Rigidbody;

class AutoDespawner : public Component {
public:
    // --- configuration ---
    float totalTimeRemaining = 5;
    float sleepTimeRemaining = 1;

    static void Fields(FieldList<AutoDespawner>& f) {
        f.Add("totalTimeRemaining", &AutoDespawner::totalTimeRemaining)
            .Add("sleepTimeRemaining", &AutoDespawner::sleepTimeRemaining);
    }

    // For owners that start the countdown later (targets, pooled pieces): the despawner switches
    // itself off at its first frame. Switching it off before then would leave it waiting in the
    // scene's start list for as long as it lives.
    void WaitForOwner() { waitsForOwner = true; }
    // The owner starts the countdown.
    void Arm() {
        waitsForOwner = false;
        SetEnabled(true);
    }

    void ResetTo(float totalTime, float sleepTime) {
        totalTimeRemaining = totalTime;
        sleepTimeRemaining = sleepTime;
    }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool waitsForOwner = false;
    Rigidbody* body = nullptr;
};
