/*
 * Turns script text into numbers, booleans and pieces, and adds small math, scene and platform
 * helpers. The functions keep no state of their own. The trimming and splitting functions return
 * views into the caller's text, so that text must outlive the result. The strict readers first
 * check the form by hand and then let from_chars convert, reporting bad input by exception, or by
 * a false return in the case of TryParseSeconds.
 */
#include "Core/Util.h"

#include "Platform/AppInfo.h"

#include "Platform/CharConv.h"
#include "Platform/GameObject.h"
#include "Platform/Random.h"
#include "Platform/Render/Renderer.h"

#include <cmath>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

bool Util::IsWhiteSpace(char c) {
    // A fixed list rather than std::isspace, which depends on the locale and is undefined for
    // negative char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Util::Trim(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return TrimEnd(text);
}

std::string_view Util::TrimEnd(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Util::ToLower(std::string_view text) {
    std::string lower(text);
    // Only ASCII letters change; other bytes, such as those of UTF-8 text, pass through untouched.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::vector<std::string_view> Util::SplitSpaces(std::string_view text) {
    std::vector<std::string_view> pieces;
    // One allocation, not one per doubling: there are at most as many pieces as spaces and one.
    pieces.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        // For the last piece find gives npos; capping it at the size matters, because npos + 1
        // would wrap to 0 and the loop would start over.
        const std::size_t end = std::min(text.find(' ', start), text.size());
        // Two spaces in a row give end == start, so no empty piece is stored.
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string_view> Util::SplitTokens(std::string_view line) {
    // Trimming removes tabs at the ends, but a tab between words stays inside its piece.
    return SplitSpaces(Trim(line));
}

const char* Util::BoolText(bool value) {
    return value ? "True" : "False";
}

std::string Util::FloatText(float value) {
    return fmt::format("{}", value);
}

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    // all_of is true for an empty range, hence the separate test for emptiness.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}
} // namespace

bool Util::TryParseSeconds(std::string_view text, float& seconds) {
    seconds = 0;
    // Same language as the pattern ^([0-9]+(\.[0-9]+)?)s?$, matched by hand: this runs for every
    // option of every show command and must stay cheap.
    std::string_view number = text;
    // Just one "s" goes: "2s" leaves "2", while "2ss" leaves "2s" and fails the digit test.
    if (!number.empty() && number.back() == 's') number.remove_suffix(1);
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    if (!AllDigits(whole)) return false;
    // "3." fails because its fraction is empty, and "1.2.3" because "2.3" is not all digits.
    if (point != std::string_view::npos && !AllDigits(number.substr(point + 1))) return false;

    float value = 0;
    const auto [end, error] = CharConv::FromChars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return false;
    seconds = value;
    return true;
}

int Util::ParseInt(std::string_view text) {
    std::string_view digits = Trim(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        // from_chars takes no plus sign, so the sign is handled here; a second one then fails the
        // digit test.
        digits.remove_prefix(1);
    }
    if (!AllDigits(digits)) throw std::runtime_error("Value '" + std::string(text) + "' is not an integer.");

    // Read in 64 bits so that "-2147483648" works: its magnitude does not fit an int, but the
    // negated value does. Digits beyond 64 bits set the error instead.
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (error != std::errc() || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        throw std::runtime_error("Value '" + std::string(text) + "' is out of the range of an integer.");
    return static_cast<int>(value);
}

float Util::ParseFloat(std::string_view text) {
    const auto fail = [&]() -> float {
        throw std::runtime_error("Value '" + std::string(text) + "' is not a number.");
    };
    std::string_view rest = Trim(text);
    std::string clean; // the number without sign and thousands separators, for from_chars
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    std::size_t i = 0;
    bool anyDigit = false;
    // Commas count only after a first digit and their spacing is not checked: "1,234.5" becomes
    // "1234.5", and "1,2" reads as 12.
    for (; i < rest.size() && (IsDigit(rest[i]) || (rest[i] == ',' && anyDigit)); ++i) {
        if (rest[i] != ',') clean += rest[i];
        anyDigit = anyDigit || IsDigit(rest[i]);
    }
    if (i < rest.size() && rest[i] == '.') {
        clean += rest[i++];
        for (; i < rest.size() && IsDigit(rest[i]); ++i) {
            clean += rest[i];
            anyDigit = true;
        }
    }
    // Lets ".5" and "5." through but stops a lone "." or an empty text.
    if (!anyDigit) return fail();
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        clean += rest[i++];
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) clean += rest[i++];
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i >= rest.size() || !IsDigit(rest[i])) return fail();
        for (; i < rest.size() && IsDigit(rest[i]); ++i)
            clean += rest[i];
    }
    if (i != rest.size()) return fail();

    float value = 0;
    const auto [end, error] = CharConv::FromChars(clean.data(), clean.data() + clean.size(), value);
    if (error == std::errc::result_out_of_range)
        throw std::runtime_error("Value '" + std::string(text) + "' is out of the range of a number.");
    if (error != std::errc() || end != clean.data() + clean.size()) return fail();
    return negative ? -value : value;
}

float Util::ParseDuration(std::string_view text) {
    std::string_view number = text;
    // Strips any trailing run of the letters s, e, c, o, n and d, not the whole word: "1.5
    // seconds" leaves "1.5 ", whose space ParseFloat trims. A space after the unit stops the loop
    // at once, so "2s " throws.
    while (!number.empty() && std::string_view("second").find(number.back()) != std::string_view::npos)
        number.remove_suffix(1);
    try {
        return ParseFloat(number);
    } catch (const std::runtime_error&) {
        // Replaces the inner message so that the error quotes the full text, unit included; an
        // out-of-range number ends up here too.
        throw std::runtime_error("Duration '" + std::string(text) + "' is not a number of seconds.");
    }
}

bool Util::ParseBool(std::string_view text) {
    const std::string lower = ToLower(text);
    return lower == "yes" || lower == "on" || lower == "true" || lower == "1";
}

bool Util::ParseFuzzyBool(std::string_view text) {
    static constexpr std::array<std::string_view, 7> yes = {"1",       "true", "yes",    "enable",
                                                            "enabled", "on",   "allowed"};
    static constexpr std::array<std::string_view, 8> no = {"0",        "false", "no",        "disable",
                                                           "disabled", "off",   "forbidden", "blocked"};
    const std::string lower = ToLower(text);
    if (std::find(yes.begin(), yes.end(), lower) != yes.end()) return true;
    if (std::find(no.begin(), no.end(), lower) != no.end()) return false;
    // Quotes the lowercased word, not the spelling in the script.
    throw std::runtime_error("Value '" + lower + "' could not be interpreted as true/false.");
}

std::string_view Util::FindIndents(std::string_view line, int& level) {
    std::size_t tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t')
        ++tabs;
    level = static_cast<int>(tabs);
    return line.substr(tabs);
}

bool Util::GetArgument(std::string_view line, std::string_view name, std::string_view& value) {
    if (!line.starts_with(name)) return false;
    if (line.size() == name.size()) {
        value = {};
        return true;
    }
    // Keeps a longer word from matching: with the name "Wait", the line "Waiting 2" is refused.
    if (line[name.size()] != ' ') return false;
    // Drops a single space; further ones stay at the front of the value.
    value = line.substr(name.size() + 1);
    return true;
}

int Util::RandomIndex(int count) {
    return Random::Range(0, count);
}

float Util::InvPow(float x, float power) {
    // Keep x at or below 1: a negative base with a fractional power gives NaN.
    return 1 - std::pow(1 - x, power);
}

float Util::InvSquare01(float phase) {
    const float p = std::clamp(phase, 0.0f, 1.0f);
    // Halfway through, 0.5 gives 1 - 0.25 = 0.75.
    return 1 - (1 - p) * (1 - p);
}

Bounds Util::CalculateBounds(const GameObject& object) {
    // Starts as a point, so an object without renderers gets a box of zero size at its position.
    Bounds box = Bounds::FromCenterSize(object.transform().Position(), Vec3(0));
    std::vector<Renderer*> renderers;
    object.GetComponentsInChildren<Renderer>(renderers, true);
    for (Renderer* r : renderers)
        box.Encapsulate(r->GetBounds());
    return box;
}

GameObject* Util::FindInDescendants(GameObject* object, std::string_view name) {
    if (!object) return nullptr;
    if (object->Name() == name) return object;
    // The first match ends the search, so with duplicate names a deep match under an earlier child
    // wins over a later direct child.
    for (Transform* child : object->transform().Children())
        if (GameObject* found = FindInDescendants(child->Owner(), name)) return found;
    return nullptr;
}

int Util::SaturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

int Util::SaturatingSub(int a, int b) {
    int difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Subtracting a negative b can only overflow upwards: 0 minus the lowest int gives the highest
    // int.
    return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

bool Util::TouchScreen() {
    const PlatformKind p = AppInfo::Platform();
    return p == PlatformKind::Android || p == PlatformKind::IOS || AppInfo::TouchSeen();
}

std::string_view Util::AimHint() {
    return TouchScreen() ? "Drag your finger to aim." : "Drag to aim.";
}
