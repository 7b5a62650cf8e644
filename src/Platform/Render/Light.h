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

    Vec3 Direction() const { return transform()->Forward(); }

    static Light* Main(); // the first enabled light, or null
    static const std::vector<Light*>& All();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
    static void Fields(FieldList<Light>& f);
};
