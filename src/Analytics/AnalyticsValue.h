#pragma once
// One value of an analytics event's data. The reports send 32-bit integers, floats and texts; the
// backends also take absent values, 16- and 64-bit integers, doubles and flags.
#include "Platform/Sdk/SdkValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class AnalyticsValue {
public:
    using Storage = std::variant<std::monostate, int16_t, int32_t, int64_t, float, double, bool, std::string>;

    AnalyticsValue() = default; // absent
    AnalyticsValue(std::nullptr_t) {}
    AnalyticsValue(int16_t v) : value(v) {}
    AnalyticsValue(int32_t v) : value(v) {}
    AnalyticsValue(int64_t v) : value(v) {}
    AnalyticsValue(float v) : value(v) {}
    AnalyticsValue(double v) : value(v) {}
    AnalyticsValue(bool v) : value(v) {}
    AnalyticsValue(std::string v) : value(std::move(v)) {}
    AnalyticsValue(std::string_view v) : value(std::string(v)) {}
    AnalyticsValue(const char* v) : value(v ? Storage(std::string(v)) : Storage()) {}

    const Storage& Get() const { return value; }
    bool IsAbsent() const { return std::holds_alternative<std::monostate>(value); }
    const std::string* Text() const { return std::get_if<std::string>(&value); }

    // The text form, as the debug log shows it: integers in decimal, floats in their shortest exact
    // form ("0.1"), flags as "true"/"false", texts as they are, an absent value as "".
    std::string ToString() const;
    // For the SDK layers: every integer widens to 64 bits, a float to the double of its shortest text
    // (0.1f is sent as 0.1, not 0.100000001490116).
    SdkValue ToSdkValue() const;
    static double FloatToDouble(float v);

    bool operator==(const AnalyticsValue& o) const = default;

private:
    Storage value;
};
