#pragma once
// Shared helpers of the game. The text readers here are the value forms of stage scripts; numbers are
// always read in the en-US form, whatever locale the process runs in.
#include "Platform/Render/Bounds.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// An enumeration whose value names are listed next to it (as `EnumNames(value)` and
// `EnumTypeName(value)`, found by argument-dependent lookup), with values 0, 1, 2 ... in that order.
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T v) {
    {EnumNames(v)};
    { EnumTypeName(v) } -> std::convertible_to<std::string_view>;
};

class GameObject;

class Util {
public:
    Util() = delete;

    // Texts that name the input name the device in use: a phone's touch screen, else a mouse.
    static bool TouchScreen();
    // "Drag your finger to aim." on a touch screen, "Drag to aim." with a mouse.
    static std::string_view AimHint();

    // A seconds value: digits, an optional fraction, an optional trailing "s" (3, 0.5, 2s, 1.25s).
    // Anything else leaves `seconds` at 0 and returns false.
    static bool TryParseSeconds(std::string_view text, float& seconds);

    // A duration ("Wait", "over" times): trailing letters of "second" are dropped (2, 2s, 2sec,
    // 1.5 seconds), the rest is a decimal number. Throws std::runtime_error when it does not read.
    static float ParseDuration(std::string_view text);

    // An optionally signed decimal integer, surrounding white space allowed. Throws on anything else.
    static int ParseInt(std::string_view text);

    // A decimal number (sign, fraction, exponent, "," as thousands separator, surrounding white space).
    static float ParseFloat(std::string_view text);

    // Header yes/no: "yes", "on", "true", "1" in any case mean yes; everything else no.
    static bool ParseBool(std::string_view text);

    // Command true/false argument; throws on a word that means neither.
    static bool ParseFuzzyBool(std::string_view text);

    // The value of T whose name equals the text, ignoring case; throws when none does.
    template <NamedEnum T> static T ParseEnumICase(std::string_view text) {
        const std::string wanted = ToLower(text);
        const auto names = EnumNames(T{});
        for (std::size_t i = 0; i < names.size(); ++i)
            if (ToLower(names[i]) == wanted) return static_cast<T>(i);
        throw std::runtime_error("Value '" + std::string(text) + "' can't be parsed to enum of type " +
                                 std::string(EnumTypeName(T{})));
    }

    template <NamedEnum T> static std::string_view EnumName(T value) {
        const auto names = EnumNames(value);
        const auto index = static_cast<std::size_t>(value);
        return index < names.size() ? std::string_view(names[index]) : std::string_view("?");
    }

    // The line without its leading TABs; `level` receives how many there were.
    static std::string_view FindIndents(std::string_view line, int& level);

    // True when the line is `name` alone (value empty) or `name`, one space and a value.
    static bool GetArgument(std::string_view line, std::string_view name, std::string_view& value);

    // Small text tools shared by the readers.
    static bool IsWhiteSpace(char c);
    static std::string_view Trim(std::string_view text);
    static std::string_view TrimEnd(std::string_view text);
    static std::string ToLower(std::string_view text);
    // Pieces between spaces, runs of spaces counting as one (no piece is empty).
    static std::vector<std::string_view> SplitSpaces(std::string_view text);
    // The tokens of a command line: trimmed, then split at spaces.
    static std::vector<std::string_view> SplitTokens(std::string_view line);
    // One entry picked uniformly at random (the list must not be empty).
    template <class T> static const T& PickClip(const std::vector<T>& clips) {
        return clips.at(static_cast<std::size_t>(RandomIndex(static_cast<int>(clips.size()))));
    }
    // 1 - (1 - x)^power.
    static float InvPow(float x, float power);
    // An ease-out of phase clamped to 0..1: 1 - (1 - p)^2.
    static float InvSquare01(float phase);
    // A world box around the object's position and every renderer on it and below it.
    static Bounds CalculateBounds(const GameObject& object);
    // Depth-first, pre-order: the object itself, then each child's whole subtree in order.
    static GameObject* FindInDescendants(GameObject* object, std::string_view name);

    // Booleans and numbers as debug descriptions show them ("True", "1.5").
    static const char* BoolText(bool value);
    static std::string FloatText(float value);

    // Dukats, scores and stocks stop at the ends of int instead of wrapping round.
    static int SaturatingAdd(int a, int b);
    // a - b, the same way (a difference of two balances).
    static int SaturatingSub(int a, int b);

private:
    static int RandomIndex(int count);
};
