#pragma once
// One named argument of an SDK call, as the frame-path layers hand it over: a key and a scalar or a
// borrowed text. Nothing here owns memory, so a call builds its list on the stack; the key and text
// must outlive the call that takes them. Numbers keep nlohmann's kinds (signed, unsigned, double; a
// float widens to double), so what is written reads back as the object the layer used to build.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

class SdkArg {
public:
    enum class Kind : std::uint8_t { Null, Bool, Signed, Unsigned, Number, Text };

    constexpr SdkArg(std::string_view key, std::nullptr_t) : key(key), kind(Kind::Null) {}
    constexpr SdkArg(std::string_view key, bool value) : key(key), kind(Kind::Bool), boolean(value) {}
    template <std::signed_integral T>
    constexpr SdkArg(std::string_view key, T value)
        : key(key), kind(Kind::Signed), whole(static_cast<std::int64_t>(value)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) constexpr SdkArg(std::string_view key, T value)
        : key(key), kind(Kind::Unsigned), natural(static_cast<std::uint64_t>(value)) {}
    constexpr SdkArg(std::string_view key, double value) : key(key), kind(Kind::Number), number(value) {}
    constexpr SdkArg(std::string_view key, std::string_view value)
        : key(key), kind(Kind::Text), text(value) {}
    // Without this a string literal would take the bool constructor.
    constexpr SdkArg(std::string_view key, const char* value) : SdkArg(key, std::string_view(value)) {}

    constexpr std::string_view Key() const { return key; }
    constexpr Kind Type() const { return kind; }
    constexpr bool Bool() const { return boolean; }
    constexpr std::int64_t Signed() const { return whole; }
    constexpr std::uint64_t Unsigned() const { return natural; }
    constexpr double Number() const { return number; }
    constexpr std::string_view Text() const { return text; }

private:
    std::string_view key;
    Kind kind;
    union {
        bool boolean;
        std::int64_t whole;
        std::uint64_t natural;
        double number;
    };
    std::string_view text;
};
