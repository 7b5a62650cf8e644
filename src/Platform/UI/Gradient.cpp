/*
 * Samples a colour over time from two independent key lists, one for RGB and one for opacity, and
 * converts gradients to and from JSON. SetKeys sorts both lists, which Locate needs for its scan;
 * Evaluate runs Locate on each list and combines the results. Reading collects keys in file order
 * and leaves the sorting to the constructor.
 */
#include "Platform/UI/Gradient.h"

#include <algorithm>

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
                   GradientMode mode)
    : Mode(mode) {
    SetKeys(std::move(colors), std::move(alphas));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    ColorKeys = std::move(colors);
    AlphaKeys = std::move(alphas);
    // The sort is stable so that keys sharing a time keep their given order, which makes a hard
    // edge. With blue then green at 0.5, t = 0.5 gives blue, and just after it the blend starts
    // from green.
    auto byTime = [](const auto& a, const auto& b) { return a.Time < b.Time; };
    std::stable_sort(ColorKeys.begin(), ColorKeys.end(), byTime);
    std::stable_sort(AlphaKeys.begin(), AlphaKeys.end(), byTime);
}

namespace {
// Index of the first key at or after t, and the blend factor from the key before it.
template <class K> void Locate(const std::vector<K>& keys, float t, size_t& index, float& blend) {
    index = 0;
    while (index < keys.size() && keys[index].Time < t)
        ++index;
    // Outside the keys the nearest one counts alone. Blend 1 tells Evaluate not to touch index -
    // 1, which does not exist when index is 0. The list must not be empty, or size() - 1 would
    // wrap around.
    if (index == 0 || index == keys.size()) {
        blend = 1;
        if (index == keys.size()) index = keys.size() - 1;
        return;
    }
    float span = keys[index].Time - keys[index - 1].Time;
    // With keys at 0, 0.4 and 1, t = 0.7 gives index 2 and blend 0.3 / 0.6 = 0.5.
    blend = span > 0 ? (t - keys[index - 1].Time) / span : 1.0f;
}
} // namespace

Color Gradient::Evaluate(float t) const {
    Color rgb = Color::White();
    float alpha = 1;
    if (!ColorKeys.empty()) {
        size_t i;
        float f;
        Locate(ColorKeys, t, i, f);
        rgb = ColorKeys[i].Color;
        // In Fixed mode the key at or after t is used unblended, so a key's colour covers the
        // stretch that ends at its time: with keys at 0.3 and 1, t = 0.2 gives the first and t =
        // 0.5 the second.
        if (Mode == GradientMode::Blend && f < 1) rgb = Color::Lerp(ColorKeys[i - 1].Color, rgb, f);
    }
    if (!AlphaKeys.empty()) {
        size_t i;
        float f;
        Locate(AlphaKeys, t, i, f);
        alpha = AlphaKeys[i].Alpha;
        if (Mode == GradientMode::Blend && f < 1) alpha = Mathf::Lerp(AlphaKeys[i - 1].Alpha, alpha, f);
    }
    // Opacity comes from the alpha keys alone, or is 1 without any; an alpha stored in a colour
    // key is overwritten.
    return rgb.WithAlpha(alpha);
}

namespace {
// The returned value points into j, so it is usable only as long as j lives.
void PairAt(const Json& j, LoadContext& c, float& time, const Json*& value) {
    if (!j.is_array() || j.size() != 2) c.Fail("a key is [time, value]");
    time = FieldCodecs::Number(j[0], c);
    value = &j[1];
}
} // namespace

void FieldCodec<Gradient>::Read(Gradient& v, const Json& j, LoadContext& c) {
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    GradientMode mode = GradientMode::Blend;
    std::string field = c.Field;
    // Builds each path from the saved field name, so entries do not pile up on one another in
    // c.Field; the original is put back after all lists are read.
    auto each = [&](const Json& list, const char* name, auto&& fn) {
        if (!list.is_array()) c.Fail("expected a list of [time, value] keys");
        for (size_t i = 0; i < list.size(); ++i) {
            c.Field = field + name + "[" + std::to_string(i) + "]";
            float t;
            const Json* value;
            PairAt(list[i], c, t, value);
            fn(t, *value);
        }
    };
    if (j.is_array()) {
        // In the short form one colour supplies both lists: its RGB becomes a colour key and its
        // alpha an alpha key at the same time.
        each(j, "", [&](float t, const Json& value) {
            Color col;
            FieldCodec<Color>::Read(col, value, c);
            colors.push_back({col, t});
            alphas.push_back({col.a, t});
        });
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            c.Field = field + "." + it.key();
            if (it.key() == "ColorKeys") {
                each(*it, ".ColorKeys", [&](float t, const Json& value) {
                    Color col;
                    FieldCodec<Color>::Read(col, value, c);
                    colors.push_back({col, t});
                });
            } else if (it.key() == "AlphaKeys") {
                each(*it, ".AlphaKeys", [&](float t, const Json& value) {
                    alphas.push_back({FieldCodecs::Number(value, c), t});
                });
            } else if (it.key() == "Mode") {
                std::string m = FieldCodecs::Text(*it, c);
                if (m != "Blend" && m != "Fixed") c.Fail("expected Blend or Fixed");
                mode = m == "Blend" ? GradientMode::Blend : GradientMode::Fixed;
            } else {
                c.Fail("a gradient has ColorKeys, AlphaKeys and Mode");
            }
        }
    } else {
        c.Fail("expected a gradient {\"ColorKeys\": [...], \"AlphaKeys\": [...]}");
    }
    c.Field = field;
    // Assigned last, so v is untouched until the whole gradient has parsed.
    v = Gradient(std::move(colors), std::move(alphas), mode);
}

Json FieldCodec<Gradient>::Write(const Gradient& v, SaveContext& ctx) {
    Json colors = Json::array(), alphas = Json::array();
    for (auto& k : v.ColorKeys)
        colors.push_back(Json::array({k.Time, FieldCodec<Color>::Write(k.Color.WithAlpha(1), ctx)}));
    for (auto& k : v.AlphaKeys)
        alphas.push_back(Json::array({k.Time, k.Alpha}));
    return Json{{"ColorKeys", colors},
                {"AlphaKeys", alphas},
                {"Mode", v.Mode == GradientMode::Blend ? "Blend" : "Fixed"}};
}
