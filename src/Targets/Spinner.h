#pragma once
// Turns its object about its own forward axis while enabled.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class Spinner : public Component {
public:
    float speed = 10; // degrees per second

    static void Fields(FieldList<Spinner>& f) { f.Add("speed", &Spinner::speed); }

    // Back to the state the spinner was created in.
    void Reset();

    void Awake() override;
    void Update() override;

private:
    bool enabledOnAwake = true;
    Quat startingRotation{1, 0, 0, 0};
};
