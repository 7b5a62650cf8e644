/*
 * Keeps a list of enabled lights, from which the main light is chosen. Lights join it in OnEnable
 * and leave in OnDisable or on destruction, so it owns none of them. Its order is the order of
 * enabling, which decides Main.
 */
#include "Platform/Render/Light.h"

#include "Platform/ComponentRegistry.h"

#include <algorithm>

KR_COMPONENT(Light);

namespace {
std::vector<Light*>& Registry() {
    static std::vector<Light*> lights;
    return lights;
}
void Forget(Light* l) {
    auto& v = Registry();
    v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
} // namespace

void Light::Fields(FieldList<Light>& f) {
    f.Add("Color", &Light::Color)
        .Add("Intensity", &Light::Intensity)
        .Enum("Shadows", &Light::ShadowType, {"None", "Hard", "Soft"})
        .Add("ShadowStrength", &Light::ShadowStrength)
        .Add("Ambient", &Light::Ambient)
        .Add("SkyAmbient", &Light::SkyAmbient)
        .Add("GroundAmbient", &Light::GroundAmbient)
        .Add("EmissiveScale", &Light::EmissiveScale)
        .Add("FogColor", &Light::FogColor)
        .Add("FogStart", &Light::FogStart)
        .Add("FogEnd", &Light::FogEnd)
        .Add("SkyTop", &Light::SkyTop)
        .Add("SkyHorizon", &Light::SkyHorizon);
}

::Color Light::SkyAmbientOrDefault() const {
    // Alpha serves only as the "set" mark; a colour with alpha 0 is ignored.
    if (SkyAmbient.a > 0) return SkyAmbient;
    return {Ambient.r, Ambient.g, Ambient.b, 1};
}

::Color Light::GroundAmbientOrDefault() const {
    if (GroundAmbient.a > 0) return GroundAmbient;
    return {Ambient.r * 0.6f, Ambient.g * 0.6f, Ambient.b * 0.6f, 1};
}

Light* Light::Main() {
    for (Light* l : Registry())
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}
const std::vector<Light*>& Light::All() {
    return Registry();
}

void Light::OnEnable() {
    // Removing first keeps a light from being listed twice, and moves one enabled again to the
    // end.
    Forget(this);
    Registry().push_back(this);
}
void Light::OnDisable() {
    Forget(this);
}
Light::~Light() {
    // Covers a light destroyed without OnDisable, which would leave a dangling pointer.
    Forget(this);
}
