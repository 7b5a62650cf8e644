#pragma once
// A keyframe curve: value over time, cubic Hermite between keys with each key's in and out
// tangents; before the first and after the last key it clamps, loops or ping-pongs.
#include "Platform/Fields.h"

#include <initializer_list>
#include <vector>

struct Keyframe {
    float Time = 0;
    float Value = 0;
    float InTangent = 0;  // slope arriving at the key; infinite makes the segment a step
    float OutTangent = 0; // slope leaving the key
};

enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    std::vector<Keyframe> Keys; // sorted by time
    CurveWrap PreWrapMode = CurveWrap::Clamp;
    CurveWrap PostWrapMode = CurveWrap::Clamp;

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // 0 without keys; the key's value with one key.
    float Evaluate(float time) const;
    // Inserts in time order; returns the index.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    int Length() const { return static_cast<int>(Keys.size()); }

    // Two keys with flat tangents: a smooth start and stop.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
};

// In scene files a curve is
//   a list of keys:  [[0, 0], [1, 1, 0, 0]]  (time, value[, in tangent, out tangent]) or key objects
//                    {"Time": 0, "Value": 0, "InTangent": 0, "OutTangent": 0};
//   an object:       {"Keys": [...], "PreWrapMode": "Clamp", "PostWrapMode": "Loop"};
//   a shorthand:     {"EaseInOut": [t0, v0, t1, v1]}, {"Linear": [t0, v0, t1, v1]}, {"Constant": [t0, t1,
//   v]}.
template <> struct FieldCodec<AnimationCurve> : PlainCopy<AnimationCurve> {
    static void Read(AnimationCurve& v, const Json& j, LoadContext& c);
    static Json Write(const AnimationCurve& v, SaveContext& c);
};
