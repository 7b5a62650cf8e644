#pragma once
// The sun: a directional light shining along its transform's +z. The first enabled one lights the
// scene and casts the shadows (see Shadows for their distance and resolution).
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <vector>

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    ::Color Color{1.0f, 0.96f, 0.88f, 1.0f};
    float Intensity = 1.0f;
    LightShadows ShadowType = LightShadows::Soft;
    float ShadowStrength = 0.8f; // 1 = shadowed parts get ambient light only
    // Light from everywhere else (sky and bounce), added to every lit surface.
    ::Color Ambient{0.36f, 0.38f, 0.44f, 1.0f};
    // The ambient light split by where it comes from: surfaces facing up get SkyAmbient, facing
    // down GroundAmbient, blended between. Unset (alpha 0): both follow Ambient, a little more from
    // the sky than from the ground.
    ::Color SkyAmbient{0, 0, 0, 0};
    ::Color GroundAmbient{0, 0, 0, 0};
    // Light emitted by an emissive material is multiplied by this (0 switches glow off).
    float EmissiveScale = 1.0f;
    // Distance fog on lit surfaces: none before FogStart, all FogColor at FogEnd (0: no fog).
    ::Color FogColor{0.6f, 0.65f, 0.7f, 1.0f};
    float FogStart = 0;
    float FogEnd = 0;
    // A sky drawn behind the scene by cameras that clear to a colour: SkyTop overhead, SkyHorizon
    // at and below the horizon. Unset (alpha 0): the camera's clear colour only.
    ::Color SkyTop{0, 0, 0, 0};
    ::Color SkyHorizon{0, 0, 0, 0};

    ::Color SkyAmbientOrDefault() const;
    ::Color GroundAmbientOrDefault() const;

    Vec3 Direction() const { return transform()->Forward(); }

    static Light* Main(); // the first enabled light, or null
    static const std::vector<Light*>& All();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
    static void Fields(FieldList<Light>& f);
};
