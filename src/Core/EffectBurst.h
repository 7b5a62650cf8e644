#pragma once
// A short visual burst: the object grows from `startScale` to `endScale` over `length` seconds of
// scaled time while its renderers fade out, then it removes itself (or, as part of a bigger spawned
// effect, switches itself off). Blasts, hit flashes and coin
// sparkles are templates with one of these on a primitive mesh.
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <vector>

class Renderer;

class EffectBurst : public Component {
public:
    // --- configuration ---
    float length = 0.5f;
    float startScale = 0.2f;
    float endScale = 2.0f;
    float startAlpha = 1.0f;

    static void Fields(FieldList<EffectBurst>& f) {
        f.Add("length", &EffectBurst::length)
            .Add("startScale", &EffectBurst::startScale)
            .Add("endScale", &EffectBurst::endScale)
            .Add("startAlpha", &EffectBurst::startAlpha);
    }

    void Awake() override;
    void OnPrewarm() override {
        gameObject()->GetComponentsInChildren<Renderer>(renderers, true);
        renderers.clear(); // sized for Awake, which finds them again
    }
    void Update() override;
    bool Reusable() const override { return true; }
    void OnReuse() override {
        elapsed = 0;
        renderers.clear(); // Awake finds them again
    }

private:
    void Apply(float f);

    float elapsed = 0;
    std::vector<Renderer*> renderers;
};
