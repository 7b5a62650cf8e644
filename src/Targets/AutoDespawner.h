#pragma once
// Removes its object after a total time, or sooner once the object's body has rested for a while.
// Owners enable it when the countdown should start (pieces of a broken target, a target left
// standing). A piece of a pooled fractured model goes back to its model instead of being destroyed.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class Rigidbody;
class RBIndex;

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
    // itself off at its first frame, after its Start has run.
    void WaitForOwner() { waitsForOwner = true; }
    // The owner starts the countdown.
    void Arm();
    // At most this many pieces of broken targets are loose at once; setting more loose retires the
    // ones loose longest (by then they have landed). Every awake piece costs the physics step, and a
    // burst of breaks would otherwise fill the room with them. A strong break sets 10 loose, so a
    // break never retires its own pieces.
    static constexpr int MaxLoosePieces = 12;
    // Back to the times it was made with, for the next use of a pooled piece.
    void Rewind() {
        totalTimeRemaining = madeTotal;
        sleepTimeRemaining = madeSleep;
        armed = false;
    }
    // The fractured model this piece goes back to when its time is up; none: the piece is destroyed.
    Handle<RBIndex> recycler;

    void ResetTo(float totalTime, float sleepTime) {
        totalTimeRemaining = totalTime;
        sleepTimeRemaining = sleepTime;
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool Reusable() const override { return true; }
    void OnReuse() override;

private:
    void NoteLoose();
    bool Loose() const { return armed && Enabled() && IsAlive(); }
    bool waitsForOwner = false;
    bool armed = false;
    float madeTotal = 5, madeSleep = 1;
    Rigidbody* body = nullptr;
};
