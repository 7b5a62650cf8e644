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

    void ResetTo(float totalTime, float sleepTime) {
        totalTimeRemaining = totalTime;
        sleepTimeRemaining = sleepTime;
    }

    void Awake() override;
    void Update() override;

private:
    Rigidbody* body = nullptr;
};
