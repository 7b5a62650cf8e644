/*
 * Builds, samples and serializes keyframe curves. Keys enter through AddKey, which keeps them in
 * time order, and Evaluate depends on that order for its binary search. Evaluate first folds a
 * time outside the keys back into their range by the wrap mode of that side, then blends the two
 * keys around it. Reading assembles a separate curve from one of the JSON forms and hands it over
 * once the whole value has parsed; writing picks the shortest form that reads back with the same
 * wrap modes.
 */
#include "Platform/UI/AnimationCurve.h"

#include <algorithm>
#include <cmath>

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    for (const Keyframe& k : keys)
        AddKey(k);
}

// upper_bound finds the first key later than the new one, so a key with an already used time goes
// after its equals. With keys at 0, 1 and 1, adding another at 1 returns index 3.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::upper_bound(Keys.begin(), Keys.end(), key.Time,
                               [](float t, const Keyframe& k) { return t < k.Time; });
    auto at = Keys.insert(it, key);
    return static_cast<int>(at - Keys.begin());
}

namespace {
// Maps t into [start, start + length]. With start 1, length 2 and t 3.5, the offset is 2.5: Loop
// gives 1 + 0.5 = 1.5, PingPong gives 1 + 1.5 = 2.5 and Clamp gives 3.
float Wrap(float t, float start, float length, CurveWrap mode) {
    // Keys that all share one time leave no range to repeat over, so the start stands in for it.
    if (length <= 0) return start;
    switch (mode) {
    case CurveWrap::Loop:
        return start + Mathf::Repeat(t - start, length);
    case CurveWrap::PingPong:
        return start + Mathf::PingPong(t - start, length);
    case CurveWrap::Clamp:
        break;
    }
    return Mathf::Clamp(t, start, start + length);
}
} // namespace

float AnimationCurve::Evaluate(float t) const {
    if (Keys.empty()) return 0.0f;
    const Keyframe& first = Keys.front();
    const Keyframe& last = Keys.back();
    if (Keys.size() == 1) return first.Value;
    float length = last.Time - first.Time;
    if (t < first.Time) t = Wrap(t, first.Time, length, PreWrapMode);
    if (t > last.Time) t = Wrap(t, first.Time, length, PostWrapMode);
    // These two returns also leave t strictly between the first and last times, so the search
    // below finds neither begin (k0 would lie before the array) nor end (k1 would lie past it).
    if (t <= first.Time) return first.Value;
    if (t >= last.Time) return last.Value;

    auto it =
        std::upper_bound(Keys.begin(), Keys.end(), t, [](float v, const Keyframe& k) { return v < k.Time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.Time - k0.Time;
    // Guards the division by dt. Sorted keys give k0.Time <= t < k1.Time and so a positive dt, but
    // Keys is public and can be filled without AddKey.
    if (dt <= 0) return k1.Value;
    // A step holds k0's value for the whole segment; once t reaches k1.Time, k1 has become the k0
    // of the next segment and its value shows.
    if (!std::isfinite(k0.OutTangent) || !std::isfinite(k1.InTangent)) return k0.Value;
    float s = (t - k0.Time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Hermite weights for s in 0..1. Tangents are slopes per unit of time, so they are scaled by
    // dt to match s. For EaseInOut(0, 0, 2, 10) at t = 0.5, s is 0.25 and h01 is 0.15625, giving
    // 1.5625.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * k0.Value + h10 * dt * k0.OutTangent + h01 * k1.Value + h11 * dt * k1.InTangent;
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Using the chord's slope at both ends reduces the cubic to a straight line: (0, 0) to (2, 10)
    // has slope 5 and gives 2.5 at t = 0.5. Equal times would divide by zero, so they get slope 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{{t0, value, 0, 0}, {t1, value, 0, 0}};
}

namespace {
// Must stay in the order of the CurveWrap enumerators: ReadWrap casts an index to the enum and
// Write casts the enum to an index.
const std::vector<std::string> wrapNames = {"Clamp", "Loop", "PingPong"};

CurveWrap ReadWrap(const Json& j, LoadContext& c) {
    if (j.is_string())
        for (size_t i = 0; i < wrapNames.size(); ++i)
            if (wrapNames[i] == j.get<std::string>()) return static_cast<CurveWrap>(i);
    // Fail has to leave the function by itself, since no value is returned after it.
    c.Fail("expected Clamp, Loop or PingPong");
}

Keyframe ReadKey(const Json& j, LoadContext& c) {
    Keyframe k;
    if (j.is_array()) {
        // The size check also keeps the loop below inside f[4]. A two-number key leaves both
        // tangents at 0.
        if (j.size() != 2 && j.size() != 4)
            c.Fail("a key is [time, value] or [time, value, in tangent, out tangent]");
        float f[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < j.size(); ++i)
            f[i] = FieldCodecs::Number(j[i], c);
        return {f[0], f[1], f[2], f[3]};
    }
    if (!j.is_object()) c.Fail("a key is [time, value, in, out] or {\"Time\": ..., \"Value\": ...}");
    // Members that are absent keep the Keyframe defaults of 0; an unknown name is an error, so a
    // misspelt member does not pass unnoticed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        float v = FieldCodecs::Number(*it, c);
        if (it.key() == "Time")
            k.Time = v;
        else if (it.key() == "Value")
            k.Value = v;
        else if (it.key() == "InTangent")
            k.InTangent = v;
        else if (it.key() == "OutTangent")
            k.OutTangent = v;
        else
            c.Fail("a key has Time, Value, InTangent and OutTangent");
    }
    return k;
}

// Replaces the curve's keys. They may be listed in any order because AddKey sorts them in; the
// index put into c.Field is the position in the JSON list, not in the sorted curve.
void ReadKeys(AnimationCurve& curve, const Json& j, LoadContext& c) {
    if (!j.is_array()) c.Fail("expected a list of keys");
    std::string field = c.Field;
    curve.Keys.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        c.Field = field + "[" + std::to_string(i) + "]";
        curve.AddKey(ReadKey(j[i], c));
    }
    c.Field = field;
}

void ReadShorthand(AnimationCurve& curve, const std::string& kind, const Json& j, LoadContext& c) {
    // Constant has no fourth number, so f[3] stays unset for it and its branch below does not read
    // it.
    size_t n = kind == "Constant" ? 3 : 4;
    if (!j.is_array() || j.size() != n)
        c.Fail(kind == "Constant" ? "expected [t0, t1, value]" : "expected [t0, v0, t1, v1]");
    float f[4];
    for (size_t i = 0; i < n; ++i)
        f[i] = FieldCodecs::Number(j[i], c);
    // Each branch assigns a whole new curve, so keys and wrap modes read before this member are
    // replaced.
    if (kind == "EaseInOut")
        curve = AnimationCurve::EaseInOut(f[0], f[1], f[2], f[3]);
    else if (kind == "Linear")
        curve = AnimationCurve::Linear(f[0], f[1], f[2], f[3]);
    else
        curve = AnimationCurve::Constant(f[0], f[1], f[2]);
}
} // namespace

void FieldCodec<AnimationCurve>::Read(AnimationCurve& v, const Json& j, LoadContext& c) {
    // Parsed into a local so that v keeps its old value until the entire curve has been accepted.
    AnimationCurve curve;
    if (j.is_array()) {
        ReadKeys(curve, j, c);
    } else if (j.is_object()) {
        std::string field = c.Field;
        for (auto it = j.begin(); it != j.end(); ++it) {
            c.Field = field + "." + it.key();
            if (it.key() == "Keys")
                ReadKeys(curve, *it, c);
            else if (it.key() == "PreWrapMode")
                curve.PreWrapMode = ReadWrap(*it, c);
            else if (it.key() == "PostWrapMode")
                curve.PostWrapMode = ReadWrap(*it, c);
            else if (it.key() == "EaseInOut" || it.key() == "Linear" || it.key() == "Constant")
                ReadShorthand(curve, it.key(), *it, c);
            else
                c.Fail("a curve has Keys, PreWrapMode and PostWrapMode (or EaseInOut, Linear, Constant)");
        }
        c.Field = field;
    } else {
        c.Fail("expected a curve: a list of keys or {\"Keys\": [...]}");
    }
    v = std::move(curve);
}

Json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v, SaveContext&) {
    Json keys = Json::array();
    for (const Keyframe& k : v.Keys)
        keys.push_back(Json::array({k.Time, k.Value, k.InTangent, k.OutTangent}));
    // Clamp on both sides is the default a bare list reads back with, so the modes need not be
    // written.
    if (v.PreWrapMode == CurveWrap::Clamp && v.PostWrapMode == CurveWrap::Clamp) return keys;
    return Json{{"Keys", keys},
                {"PreWrapMode", wrapNames[static_cast<size_t>(v.PreWrapMode)]},
                {"PostWrapMode", wrapNames[static_cast<size_t>(v.PostWrapMode)]}};
}
