/*
 * Moves values between JSON and objects through field tables. ReadFields finds the table entry for
 * each JSON member and calls its reader, which reaches the codecs here for numbers, texts,
 * rotations and colours; WriteFields and CopyFields walk the same table the other way round or
 * from object to object. LoadContext carries the current file, object and field through the nested
 * calls, so that a bad value deep inside a record throws a SceneError telling where it is. Members
 * read before the throw keep their new values.
 */
#include "Platform/Fields.h"
#include "Platform/ComponentRegistry.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Empty parts are left out, for example "a.json: object 'A/B': field 'Speed': expected a number".
// It does not return, and callers rely on that: they use the checked value right after the call.
void LoadContext::Fail(std::string_view what) const {
    std::string msg = File;
    if (!ObjectPath.empty()) msg += fmt::format(": object '{}'", ObjectPath);
    if (!Field.empty()) msg += fmt::format(": field '{}'", Field);
    msg += fmt::format(": {}", what);
    throw SceneError(msg);
}

namespace {
// A JSON number as a float, or none when it is no number or past the float range (a file may hold
// 1e300; converting it would be undefined).
std::optional<float> AsFloat(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(d);
}
} // namespace

namespace FieldCodecs {
float Number(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    const std::optional<float> f = AsFloat(j);
    if (!f) ctx.Fail("the number is out of range");
    return *f;
}
int Integer(const Json& j, LoadContext& ctx) {
    constexpr double Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    // 3.0 counts as whole and 3.5 does not.
    const bool whole = j.is_number_integer() || (j.is_number_float() && std::isfinite(j.get<double>()) &&
                                                 std::trunc(j.get<double>()) == j.get<double>());
    if (!whole) ctx.Fail("expected a whole number");
    // Each stored kind is compared in its own type. The unsigned test comes first because
    // is_number_integer is true for unsigned values too, and 18446744073709551615 read as int64
    // would turn into -1 and pass.
    const bool inRange = j.is_number_unsigned()  ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Max)
                         : j.is_number_integer() ? j.get<std::int64_t>() >= static_cast<std::int64_t>(Min) &&
                                                       j.get<std::int64_t>() <= static_cast<std::int64_t>(Max)
                                                 : j.get<double>() >= Min && j.get<double>() <= Max;
    if (!inRange) ctx.Fail("the whole number is out of range");
    return j.is_number_integer() ? static_cast<int>(j.get<std::int64_t>())
                                 : static_cast<int>(j.get<double>());
}
bool Boolean(const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    return j.get<bool>();
}
std::string Text(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a text");
    return j.get<std::string>();
}
// `out` must have room for n floats in a row; callers pass the address of a vector's x. The length
// has to match exactly.
void Floats(const Json& j, LoadContext& ctx, float* out, int n, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) ctx.Fail(fmt::format("expected {}", what));
    for (int i = 0; i < n; ++i) {
        const std::optional<float> f = AsFloat(j[i]);
        if (!f) ctx.Fail(fmt::format("expected {}", what));
        out[i] = *f;
    }
}
} // namespace FieldCodecs

void FieldCodec<Quat>::Read(Quat& v, const Json& j, LoadContext& c) {
    Vec3 e;
    FieldCodecs::Floats(j, c, &e.x, 3, "Euler angles [x, y, z] in degrees");
    v = Rotations::Euler(e);
}
Json FieldCodec<Quat>::Write(const Quat& v, SaveContext&) {
    Vec3 e = Rotations::EulerAngles(v);
    // Rounds to thousandths of a degree, so the noise of the conversion stays out of the file:
    // 89.99999 is written as 90.
    auto tidy = [](float a) { return std::round(a * 1000.0f) / 1000.0f; };
    return Json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

void FieldCodec<Color>::Read(Color& v, const Json& j, LoadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned parts[4] = {0, 0, 0, 255};
            bool ok = true;
            // Two digits per pass: "#ff8000" runs three times and keeps alpha at 255, and the
            // longer form runs a fourth time for alpha.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                auto r = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, parts[i], 16);
                // from_chars stops quietly at the first character that is no hex digit, so the end
                // pointer must be checked as well: "fg" parses as 15 but ends one short.
                ok = ok && r.ec == std::errc() && r.ptr == s.data() + 3 + i * 2;
            }
            if (ok) {
                v = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
                return;
            }
        }
        c.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        c.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    // Three numbers leave alpha at 1. Values are taken as they are, not limited to 0..1.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        const std::optional<float> part = AsFloat(j[i]);
        if (!part) c.Fail("expected a colour [r, g, b, a] of numbers");
        f[i] = *part;
    }
    v = {f[0], f[1], f[2], f[3]};
}
Json FieldCodec<Color>::Write(const Color& v, SaveContext&) {
    return Json::array({v.r, v.g, v.b, v.a});
}

void ReadFields(const std::vector<FieldInfo>& fields, void* obj, const Json& j, LoadContext& ctx,
                std::string_view what) {
    // Nested records extend the path: inside "Balls[2]" a member "Speed" is reported as
    // "Balls[2].Speed". The field is left at the last member read, so a caller that goes on using
    // the context restores it, as the record codec does.
    std::string prefix = ctx.Field.empty() ? "" : ctx.Field + ".";
    for (auto it = j.begin(); it != j.end(); ++it) {
        // "type" is skipped before the lookup, so a table field of that name would not be read.
        if (it.key() == "type") continue;
        const FieldInfo* fi = nullptr;
        for (auto& f : fields)
            if (f.Name == it.key()) fi = &f;
        ctx.Field = prefix + it.key();
        if (!fi) ctx.Fail(fmt::format("{} has no such field", what));
        fi->Read(obj, it.value(), ctx);
    }
}

// The ordered JSON object keeps the members in the order the table declares them.
Json WriteFields(const std::vector<FieldInfo>& fields, const void* obj, SaveContext& ctx) {
    Json j = Json::object();
    for (auto& f : fields)
        j[f.Name] = f.Write(obj, ctx);
    return j;
}

// Both objects must be of the type the table was built for, as the entries cast the bare pointers
// back to it. Handles go through ctx.Remap, so the map has to be filled beforehand; a target not
// in it stays shared with the source.
void CopyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src, CopyContext& ctx) {
    for (auto& f : fields)
        f.Copy(dst, src, ctx);
}
