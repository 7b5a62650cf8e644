#pragma once
// A colour ramp over 0..1: colour keys and alpha keys, evaluated apart and then combined, blended
// between keys or stepping at each key.
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <vector>

struct GradientColorKey {
    ::Color Color = ::Color::White(); // alpha ignored
    float Time = 0;
};

struct GradientAlphaKey {
    float Alpha = 1;
    float Time = 0;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    std::vector<GradientColorKey> ColorKeys; // sorted by time; none reads as white
    std::vector<GradientAlphaKey> AlphaKeys; // sorted by time; none reads as opaque
    GradientMode Mode = GradientMode::Blend;

    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
             GradientMode mode = GradientMode::Blend);
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);

    // Fixed mode: a time between two keys takes the later key's value.
    Color Evaluate(float time) const;
};

// In scene files a gradient is
//   {"ColorKeys": [[0, "#ff0000"], [1, "#00ff00"]], "AlphaKeys": [[0, 1], [1, 0]], "Mode": "Blend"}
// or, colour and alpha keys at the same times, a list [[0, [1, 0, 0, 1]], [1, "#00ff0000"]].
template <> struct FieldCodec<Gradient> : PlainCopy<Gradient> {
    static void Read(Gradient& v, const Json& j, LoadContext& c);
    static Json Write(const Gradient& v, SaveContext& c);
};
